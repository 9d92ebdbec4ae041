// daycount - the business-day calculator in a framed window.
#include "calculator.h"

int main(int argc, char** argv) { return daycount::calc::calculator_main(argc, argv, true); }
