// daycount_plain - the business-day calculator at the top-left of the screen,
// without window, frame or title.
#include "calculator.h"

int main(int argc, char** argv) { return daycount::calc::calculator_main(argc, argv, false); }
