// The lister in-process: reading the year, the report's bytes, and the run
// with its messages, exit statuses, clock readings and screen clear.
#include "lister.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "output_capture.h"
#include "test_files.h"

using namespace daycount::engine;
using namespace daycount::lister;

namespace {

std::string golden(int year) {
    const std::string text = read_file(std::string(GOLDEN_DIR) + "/" + std::to_string(year) + ".txt");
    EXPECT_FALSE(text.empty()) << "golden report " << year;
    return text;
}

// ------------------------------------------------------------ reading the year

TEST(ReadYear, LenientDecimalReading) {
    struct Case {
        const char* text;
        long want;
    };
    const Case cases[] = {
        {"1990", 1990},
        {"+1990", 1990},
        {"-1990", -1990},
        {"1990abc", 1990},
        {"1990 1991", 1990},
        {"1990.5", 1990},
        {"0001990", 1990},
        {"  1990", 1990},
        {"\t\n\v\f\r 1990", 1990},  // all six white-space characters
        {"abc", 0},
        {"", 0},
        {"+", 0},
        {"+-1990", 0},  // one sign only
        {"+ 1990", 0},  // no blank after the sign
        {"x1990", 0},
        {"67506", 67506},                 // 1970 + 65536: must not wrap into 1970
        {"4294969266", YEAR_READ_LIMIT},  // 1970 + 2^32
        {"99999999999", YEAR_READ_LIMIT},
        {"-99999999999", -YEAR_READ_LIMIT},
        {"000000000000000000002000", 2000},  // many digits, small value
    };
    for (const Case& c : cases) EXPECT_EQ(read_year(c.text), c.want) << "\"" << c.text << "\"";
}

// ------------------------------------------------------------ the report

TEST(WriteText, EveryLineFeedBecomesCrLf) {
    OutputCapture out;
    write_text(out.file(), "\na\n\nb");
    EXPECT_EQ(out.text(), "\r\na\r\n\r\nb");
}

TEST(WriteReport, MatchesTheGolden1990Report) {
    HolidayTable federal{}, california{};
    build_federal_holidays(1990, federal);
    build_california_holidays(1990, california);
    OutputCapture out;
    write_report(out.file(), 1990, federal, california, 0.0);
    EXPECT_EQ(out.text(), golden(1990));
}

TEST(WriteReport, ElapsedTimePrintsSixDecimals) {
    HolidayTable federal{}, california{};
    build_federal_holidays(2021, federal);
    build_california_holidays(2021, california);
    OutputCapture out;
    write_report(out.file(), 2021, federal, california, 1.0);
    const std::string text = out.text();
    const std::string tail = "\r\n\r\n Operation required 1.000000 seconds";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Only the first year's slots are printed, whatever lies after them.
TEST(WriteReport, PrintsOnlyTheFirstYearsSlots) {
    HolidayTable federal{}, california{};
    build_federal_holidays(1990, federal);
    build_california_holidays(1990, california);
    for (int slot = FEDERAL_HOLIDAYS_PER_YEAR; slot < HOLIDAY_SLOTS; ++slot) federal.times[slot] = 12345;
    for (int slot = CALIFORNIA_HOLIDAYS_PER_YEAR; slot < HOLIDAY_SLOTS; ++slot) california.times[slot] = 12345;
    OutputCapture out;
    write_report(out.file(), 1990, federal, california, 0.0);
    EXPECT_EQ(out.text(), golden(1990));
}

// ------------------------------------------------------------ the run

struct Fakes {
    static inline int clock_reads = 0;
    static inline std::time_t clock_values[2] = {0, 0};
    static inline int federal_calls = 0, california_calls = 0, clears = 0;
    static inline int clock_reads_at_federal = -1, clock_reads_at_california = -1;
    static inline std::int16_t federal_result = 1, california_result = 1;
    static inline OutputCapture* capture = nullptr;
    static inline std::size_t output_at_clear = 0;

    static void reset() {
        clock_reads = federal_calls = california_calls = clears = 0;
        clock_values[0] = clock_values[1] = 1000;
        clock_reads_at_federal = clock_reads_at_california = -1;
        federal_result = california_result = 1;
        output_at_clear = 0;
    }
    static std::time_t clock() { return clock_values[clock_reads++ < 1 ? 0 : 1]; }
    static std::int16_t federal(std::int16_t year, HolidayTable& table) {
        ++federal_calls;
        clock_reads_at_federal = clock_reads;
        build_federal_holidays(year, table);
        return federal_result;
    }
    static std::int16_t california(std::int16_t year, HolidayTable& table) {
        ++california_calls;
        clock_reads_at_california = clock_reads;
        build_california_holidays(year, table);
        return california_result;
    }
    static void clear() {
        ++clears;
        output_at_clear = capture->size_now();
    }
};

class RunLister : public ::testing::Test {
protected:
    void SetUp() override {
        engine_reset();
        lister_reset();
        Fakes::reset();
        Fakes::capture = &out_;
        engine_clock = Fakes::clock;
    }
    void TearDown() override { engine_reset(); }

    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "hlist");
        return run_lister(static_cast<int>(args.size()), args.data(), out_.file(), services_);
    }

    OutputCapture out_;
    const ListerServices services_{Fakes::federal, Fakes::california, Fakes::clear};
};

TEST_F(RunLister, MessagesAndStatuses) {
    struct Case {
        const char* what;
        std::vector<const char*> args;
        std::int16_t federal_result, california_result;
        const char* want;
        int status;
        int builds;  // calls of each builder
    };
    const Case cases[] = {
        {"no argument", {}, 1, 1, "No year was entered", LISTER_BAD_ARGUMENT, 0},
        {"before 1970", {"1969"}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"after 2034", {"2035"}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"no digits", {"abc"}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"wraps into 1970 as 16 bits", {"67506"}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"huge", {"99999999999"}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"empty argument", {""}, 1, 1, "Invalid Year", LISTER_BAD_ARGUMENT, 0},
        {"federal build fails", {"1990"}, 0, 1, "FAILURE IN FEDERAL HOLIDAYS", LISTER_BUILD_FAILED, 1},
        {"California build fails", {"1990"}, 1, 0, "FAILURE IN CALIFORNIA HOLIDAYS", LISTER_BUILD_FAILED, 1},
        {"both builds fail", {"1990"}, 0, 0, "FAILURE IN FEDERAL HOLIDAYS", LISTER_BUILD_FAILED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputCapture out;
        Fakes::reset();
        Fakes::capture = &out;
        Fakes::federal_result = c.federal_result;
        Fakes::california_result = c.california_result;
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "hlist");
        EXPECT_EQ(run_lister(static_cast<int>(args.size()), args.data(), out.file(), services_), c.status);
        EXPECT_EQ(out.text(), c.want);
        EXPECT_EQ(Fakes::clears, 0);  // the screen is cleared for a report only
        EXPECT_EQ(Fakes::federal_calls, c.builds);
        EXPECT_EQ(Fakes::california_calls, c.builds);  // built even when the federal build failed
    }
}

TEST_F(RunLister, ReportsTheFirstArgumentsYear) {
    EXPECT_EQ(run({"1990", "1991"}), LISTER_OK);
    EXPECT_EQ(out_.text(), golden(1990));
    EXPECT_EQ(lister_federal.first_year, 1990);
    EXPECT_EQ(lister_california.first_year, 1990);
}

TEST_F(RunLister, ClearsTheScreenOnceBeforeAnyOutput) {
    EXPECT_EQ(run({"1990"}), LISTER_OK);
    EXPECT_EQ(Fakes::clears, 1);
    EXPECT_EQ(Fakes::output_at_clear, 0u);
    EXPECT_FALSE(out_.text().empty());
}

// The two clock readings bracket the two builds and nothing else.
TEST_F(RunLister, ElapsedTimeCoversTheBuilds) {
    Fakes::clock_values[0] = 1000;
    Fakes::clock_values[1] = 1001;  // a second boundary between the readings
    EXPECT_EQ(run({"2000"}), LISTER_OK);
    EXPECT_EQ(Fakes::clock_reads, 2);
    EXPECT_EQ(Fakes::clock_reads_at_federal, 1);
    EXPECT_EQ(Fakes::clock_reads_at_california, 1);
    const std::string text = out_.text();
    const std::string tail = "\r\n Operation required 1.000000 seconds";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(RunLister, SwitchesToGmtFirstOnEveryPath) {
    for (std::vector<const char*> args : {std::vector<const char*>{}, {"1969"}, {"1990"}}) {
        setenv("TZ", "XYZ-14", 1);
        run(args);
        EXPECT_STREQ(std::getenv("TZ"), "GMT0") << args.size();
    }
}

}  // namespace
