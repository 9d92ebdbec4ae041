// daycalc hours, run as a process: the hand-checked table of tests/hours/
// (each question as its own run, and each calendar's questions as
// batches, which read the zone from its table), CSV written back byte for
// byte, the schedule's formats, and every fault in daycalc's words with
// its status.  In the pinned zones of tests/hours/zoneinfo (TZDIR).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cases_file.h"
#include "daycalc_runs.h"
#include "test_files.h"

namespace {

// The table's calendars as files in a folder of their own.
class HoursTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        table = new hours_cases::Table(hours_cases::read_table(CASES_FILE));
        folder = new TempDir("daycalc-hours");
        for (const auto& [name, text] : table->calendars) std::ofstream(folder->file(name + ".toml")) << text;
    }
    static void TearDownTestSuite() {
        delete folder;
        delete table;
    }
    static std::string cal(const std::string& name) { return folder->file(name + ".toml"); }
    static hours_cases::Table* table;
    static TempDir* folder;
};
hours_cases::Table* HoursTable::table = nullptr;
TempDir* HoursTable::folder = nullptr;

// The table's question word as daycalc's (open: check).
std::string daycalc_question(const std::string& word) { return word == "open" ? "check" : word; }

// A schedule as daycalc writes it, as the table writes it.
std::string table_list(const std::string& out) {
    std::stringstream in(out);
    std::string line, answer;
    while (std::getline(in, line)) {
        const std::string date = line.substr(0, 10), rest = line.size() > 11 ? line.substr(11) : "";
        std::string item = date + ":";
        if (rest.find('/') != std::string::npos) {
            std::string intervals = rest;
            for (char& c : intervals)
                if (c == ' ') c = ',';
            item += intervals;
        } else {
            item += rest == "no openings" ? "none" : "closed";
        }
        answer += (answer.empty() ? "" : " ") + item;
    }
    return answer;
}

TEST_F(HoursTable, EveryCaseAsARun) {
    ASSERT_GE(table->questions.size(), 40u);
    for (const hours_cases::Question& q : table->questions) {
        SCOPED_TRACE("cases.txt:" + std::to_string(q.line));
        std::vector<std::string> args{"hours", "--cal", cal(q.calendar), daycalc_question(q.words[0])};
        args.insert(args.end(), q.words.begin() + 1, q.words.end());
        const ProgramRun r = daycalc(args);
        std::string got;
        if (r.status == 0 || (r.status == 1 && q.words[0] == "open")) {
            got = q.words[0] == "list" ? table_list(r.out) : trimmed(r.out);
            EXPECT_EQ(r.err, "");
            if (q.words[0] == "open") {
                EXPECT_EQ(r.status, got == "closed" ? 1 : 0);
            }
        } else {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("daycalc: ", 0), 0u) << r.err;
            got = hours_cases::refusal(r.err);
        }
        EXPECT_EQ(got, q.answer) << joined(args) << "\n" << r.err;
    }
}

// Each calendar's questions of one kind as one batch: an answer a line, an
// empty line and "line N: ..." for a refusal, status 1 when there is one.
TEST_F(HoursTable, EveryCaseInBatches) {
    std::map<std::pair<std::string, std::string>, std::vector<const hours_cases::Question*>> batches;
    for (const hours_cases::Question& q : table->questions)
        if (q.words[0] != "list") batches[{q.calendar, q.words[0]}].push_back(&q);
    for (const auto& [key, questions] : batches) {
        SCOPED_TRACE(key.first + " " + key.second);
        std::string input;
        for (const hours_cases::Question* q : questions) {
            for (std::size_t i = 1; i < q->words.size(); ++i) input += (i > 1 ? " " : "") + q->words[i];
            input += '\n';
        }
        const ProgramRun r =
            daycalc({"hours", "--cal", cal(key.first), daycalc_question(key.second), "-"}, with_input(input));
        std::stringstream out(r.out), err(r.err);
        std::string line, message;
        bool refused = false;
        std::vector<std::string> messages;
        while (std::getline(err, message)) messages.push_back(message);
        std::size_t m = 0;
        for (std::size_t i = 0; i < questions.size(); ++i) {
            ASSERT_TRUE(std::getline(out, line)) << "no line " << i + 1 << " in\n" << r.out;
            const std::string& want = questions[i]->answer;
            if (want.rfind("error:", 0) == 0) {
                refused = true;
                EXPECT_EQ(line, "") << "line " << i + 1;
                ASSERT_LT(m, messages.size());
                EXPECT_EQ(messages[m].rfind("daycalc: line " + std::to_string(i + 1) + ": ", 0), 0u) << messages[m];
                EXPECT_EQ(hours_cases::refusal(messages[m++]), want) << "line " << i + 1;
            } else {
                EXPECT_EQ(line, want) << "line " << i + 1 << " (cases.txt:" << questions[i]->line << ")";
            }
        }
        EXPECT_EQ(m, messages.size()) << r.err;
        EXPECT_EQ(r.status, refused ? 1 : 0);
    }
}

// The common lines of `hours add -` (a time stamp without offset, one
// separator, a duration of whole units) take a fast way: over random
// lines, near the clocks' changes too, beyond the years and with answers
// beyond them, they answer byte for byte as the same lines written so that
// the general way reads them (blanks after the comma), with the same
// messages and status.
TEST_F(HoursTable, FastLinesAsTheGeneralWay) {
    std::mt19937 random(29);
    std::string fast, general, times_fast, times_general;
    char text[64];
    for (int i = 0; i < 20000; ++i) {
        // Years 1583-9999, and every fourth near a clock change of 2027 (March 14, November 7).
        int year = std::uniform_int_distribution<int>(1583, 9999)(random),
            month = std::uniform_int_distribution<int>(1, 12)(random),
            day = std::uniform_int_distribution<int>(1, 28)(random);
        if (i % 4 == 0) year = 2027, month = i % 8 == 0 ? 3 : 11, day = i % 8 == 0 ? 14 : 7;
        const int hour = std::uniform_int_distribution<int>(0, 23)(random),
                  minute = std::uniform_int_distribution<int>(0, 59)(random);
        const int second = i % 3 == 0 ? std::uniform_int_distribution<int>(0, 59)(random) : -1;
        int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d", year, month, day, i % 5 ? 'T' : ' ', hour,
                              minute);
        if (second >= 0) n += std::snprintf(text + n, sizeof text - n, ":%02d", second);
        const std::string t(text, static_cast<std::size_t>(n));
        const long hours = std::uniform_int_distribution<long>(i % 7 ? -3000 : -300000, i % 7 ? 3000 : 300000)(random);
        std::string d = (hours < 0 ? "-" : "") + std::to_string(std::labs(hours)) + "h";
        if (i % 2) d += std::to_string(std::uniform_int_distribution<int>(0, 59)(random)) + "m";
        if (i % 11 == 0) d += std::to_string(std::uniform_int_distribution<int>(0, 59)(random)) + "s";
        const char* end = i % 13 == 0 ? "\r\n" : "\n";
        fast += t + (i % 2 ? " " : ",") + d + end;
        general += t + " ,  " + d + end;
        times_fast += t + end;
        times_general += t + "  " + end;  // blanks after the time: the general way
    }
    const auto same = [](const std::vector<std::string>& args, const std::string& a, const std::string& b) {
        const ProgramRun ra = daycalc(args, with_input(a)), rb = daycalc(args, with_input(b));
        EXPECT_EQ(ra.status, rb.status);
        EXPECT_EQ(ra.out, rb.out);
        EXPECT_EQ(ra.err, rb.err);
        EXPECT_EQ(std::count(ra.out.begin(), ra.out.end(), '\n'), 20000);
        return ra;
    };
    const ProgramRun r = same({"hours", "--cal", cal("ny"), "add", "-"}, fast, general);
    EXPECT_EQ(r.status, 1);  // some answers beyond the years, some times the clocks skip
    EXPECT_NE(r.err.find("it does not exist in America/New_York"), std::string::npos);
    EXPECT_NE(r.err.find("lies outside the years of calendar 'ny' (1583-9999)"), std::string::npos);
    same({"hours", "--cal", cal("ny_break"), "add", "-", "8h30m"}, times_fast, times_general);
}

// One duration for every line (hours add - DURATION), the lines' fields
// as the day commands split them, a byte order mark, a blank line.
TEST_F(HoursTable, BatchFormsAndFaults) {
    const std::vector<Case> cases = {
        {{"hours", "--cal", cal("ny"), "add", "-", "1h"},
         "\xEF\xBB\xBF"
         "2027-01-08T16:00\n2027-01-08 16:30\n\n2027-01-08 16:30 1h\n2027-03-14T02:30\n",
         "2027-01-08T17:00-05:00\n2027-01-11T09:30-05:00\n\n\n\n",
         1,
         "daycalc: line 4: expected T, found '2027-01-08 16:30 1h'\ndaycalc: line 5: T '2027-03-14T02:30': it does "
         "not exist in America/New_York: the clocks go from 2027-03-14T02:00 to 2027-03-14T03:00"},
        {{"hours", "--cal", cal("ny"), "between", "-", "--seconds"},
         "2027-01-08 16:00, 2027-01-11 10:00\r\n2027-01-08T16:00 2027-01-08T16:00:01\r\n",
         "7200\n1\n",
         0,
         ""},
        {{"hours", "--cal", cal("ny"), "add", "-", "8"},
         "2027-01-08T16:00\n",
         "",
         2,
         "DURATION '8': a duration needs a unit: h, m or s, such as 8h, 90m or 45s"},
        {{"hours", "--cal", cal("ny"), "check", "-", "x"},
         "",
         "",
         2,
         "'-' reads the operands from standard input: no other operand"},
        {{"hours", "--cal", cal("ny"), "list", "-", "2027-01-01"}, "", "", 2, "list takes FROM TO, not -"},
    };
    check_cases(cases);
}

// CSV: every record written back byte for byte with the answer appended
// (quoted fields, another delimiter, a blank line, CRLF), a row that
// cannot be answered left with an empty field and its line named.
TEST_F(HoursTable, CsvRowsWrittenBack) {
    const std::string in =
        "id;\"start; of it\";hours\r\n1;2027-01-08T16:00;1h\r\n\r\n2;\"2027-01-08 16:30\";1h\r\n"
        "3;2027-01-08T16:00;8\r\n";
    const std::vector<Case> cases = {
        {{"hours", "--cal", cal("ny"), "add", "--csv", "--delimiter", ";", "--date-column", "start; of it",
          "--count-column", "HOURS", "--result-column", "due"},
         in,
         "id;\"start; of it\";hours;due\r\n1;2027-01-08T16:00;1h;2027-01-08T17:00-05:00\r\n\r\n"
         "2;\"2027-01-08 16:30\";1h;2027-01-11T09:30-05:00\r\n3;2027-01-08T16:00;8;\r\n",
         1,
         "daycalc: line 5: DURATION '8': a duration needs a unit"},
        {{"hours", "--cal", cal("ny"), "check", "--csv", "--date-column", "2"},
         "id,t\n1,2027-01-08T17:00\n2,2027-01-08T16:59:59\n",
         "id,t,result\n1,2027-01-08T17:00,closed\n"
         "2,2027-01-08T16:59:59,open\n",
         0,
         ""},
        {{"hours", "--cal", cal("ny"), "between", "--csv", "--date-column", "a"},
         "a,b\n",
         "",
         2,
         "--csv needs --end-column"},
        {{"hours", "--cal", cal("ny"), "add", "--csv", "--date-column", "a", "--count", "9"},
         "a\n",
         "",
         2,
         "--count '9': a duration needs a unit"},
        {{"hours", "--cal", cal("ny"), "add", "--csv", "--date-column", "x", "--count", "1h"},
         "a,b\n1,2\n",
         "",
         2,
         "--date-column 'x': no such column (the header has 2 columns: a, b)"},
    };
    check_cases(cases);
}

// The schedule's three formats, a day off named as `days --off` names it.
TEST_F(HoursTable, ListFormats) {
    const std::vector<Case> cases = {
        {{"hours", "--cal", cal("early_fed"), "list", "2027-11-25", "2027-11-27", "--format", "csv"},
         "",
         "date,open,close,closed\r\n2027-11-25,,,Thanksgiving\r\n2027-11-26,,,Day After Thanksgiving\r\n"
         "2027-11-27,,,weekend\r\n",
         0,
         ""},
        {{"hours", "--cal", cal("ny_break"), "list", "2027-01-08", "2027-01-09", "--format", "json"},
         "",
         "[\n  {\"date\":\"2027-01-08\",\"openings\":[{\"open\":\"2027-01-08T09:00-05:00\",\"close\":"
         "\"2027-01-08T12:00-05:00\"},{\"open\":\"2027-01-08T13:00-05:00\",\"close\":\"2027-01-08T17:00-05:00\"}]},\n"
         "  {\"date\":\"2027-01-09\",\"openings\":[],\"closed\":\"weekend\"}\n]\n",
         0,
         ""},
        {{"hours", "--cal", cal("ny"), "list", "2027-01-09", "2027-01-08"},
         "",
         "",
         2,
         "TO '2027-01-08': before FROM 2027-01-09"},
        {{"hours", "--cal", cal("ny"), "list", "2027-01-09", "2027-01-10", "--format", "ics"},
         "",
         "",
         2,
         "--format 'ics': not text, csv or json"},
    };
    check_cases(cases);
    // A long span streams out: 8,400 years, one line a day.
    const ProgramRun r = daycalc({"hours", "--cal", cal("ny"), "list", "1583-01-01", "9999-12-31"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3074246);
}

// The manual's examples of the exchange's hours answer as the page says,
// every line of each, and the help desk's first one.
TEST(HoursCommand, ManualExamples) {
    std::ifstream in(DAYCALC_MANUAL_PAGE);
    ASSERT_TRUE(in) << DAYCALC_MANUAL_PAGE;
    std::string line;
    std::vector<std::pair<std::string, std::string>> runs;  // a command line and its answer's lines
    bool inside = false, answer_lines = false;  // the lines after a command of hours, up to the next command
    while (std::getline(in, line)) {
        if (line == ".EX") inside = true;
        if (line == ".EE") inside = false;
        if (!inside || line == ".EX") answer_lines = false;
        if (!inside) continue;
        if (line == ".EX" || line == ".EE") continue;
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        for (std::size_t at; (at = line.find("\\e")) != std::string::npos;) line.replace(at, 2, "\\");
        if (line.starts_with("$ daycalc hours ")) {
            runs.emplace_back(line.substr(10), "");
            answer_lines = !line.ends_with("\\");
        } else if (line.starts_with("$")) {
            answer_lines = false;
        } else if (answer_lines && !line.empty() && line[0] != ' ') {
            runs.back().second += line + "\n";
        }
    }
    int asked = 0;
    for (const auto& [command, answer] : runs) {
        if (command.ends_with("\\") || answer.empty()) continue;  // the one of a file of tickets
        SCOPED_TRACE(command);
        std::vector<std::string> args;
        std::stringstream words(command);
        for (std::string w; words >> w;) args.push_back(w);
        const ProgramRun r = daycalc(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, answer);
        ++asked;
    }
    EXPECT_EQ(asked, 5);
}

// What the command line, the hours and the zone can get wrong: each in
// daycalc's words, status 2, nothing written.
TEST(HoursCommand, Faults) {
    const std::string us_has_none =
        "calendar 'us' has no opening hours: give them (--hours, such as 09:00-17:00) or in [hours] of its calendar "
        "file";
    const std::vector<Case> cases = {
        {{"hours"}, "", "", 2, "a question is needed (questions: add, between, check, next-open, next-close, list)"},
        {{"hours", "ad", "x"}, "", "", 2, "unknown question 'ad' (questions: add, between"},
        {{"hours", "add", "2027-01-08T16:00", "1h"}, "", "", 2, us_has_none},
        {{"hours", "--hours", "09:00-09:00", "check", "2027-01-08T16:00"},
         "",
         "",
         2,
         "--hours '09:00-09:00': an opening ends where it starts: write 00:00-24:00 for the whole day"},
        {{"hours", "--hours", "9-17", "--zone", "Mars/Olympus_Mons", "check", "2027-01-08T16:00"},
         "",
         "",
         2,
         "--hours '9-17': '9' is no time of day"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "Mars/Olympus_Mons", "check", "2027-01-08T16:00"},
         "",
         "",
         2,
         "--zone 'Mars/Olympus_Mons': unknown time zone: zone names come from the IANA time zone database"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "2027-01-08T16:00"},
         "",
         "",
         2,
         "expected the operands T DURATION (see: daycalc hours --help)"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "check", "2027-01-08T16:00", "x"},
         "",
         "",
         2,
         "unexpected argument 'x' (operands: T)"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "2027-01-08T16:00", "1.5h"},
         "",
         "",
         2,
         "DURATION '1.5h': a duration counts whole hours, minutes and seconds: 1h30m, not 1.5h"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "2027-01-08T25:00", "1h"},
         "",
         "",
         2,
         "T '2027-01-08T25:00': no such time of day"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "1500-01-08T10:00", "1h"},
         "",
         "",
         2,
         "T '1500-01-08T10:00': outside the years of calendar 'us' (1971-9999), the default calendar"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "9999-12-31T16:00", "2h"},
         "",
         "",
         2,
         "the result of 9999-12-31T16:00+00:00 + 2:00 lies outside the years of calendar 'us' (1971-9999), the "
         "default calendar"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "add", "2027-01-08T10:00", "1h", "--seconds"},
         "",
         "",
         2,
         "--seconds goes with between"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "check", "2027-01-08T10:00", "--format", "csv"},
         "",
         "",
         2,
         "--format goes with list"},
        {{"hours", "--hours", "09:00-17:00", "--zone", "UTC", "check", "2027-01-08T10:00", "--count", "1h"},
         "",
         "",
         2,
         "--count needs --csv"},
        {{"hours", "--cal", "nyse", "--zone", "Europe/Paris", "check", "2027-01-08T10:00"},
         "",
         "",
         2,
         "--zone 'Europe/Paris': calendar 'nyse' counts its hours in its own zone, America/New_York"},
        // Good ones beside them: the calendar's zone named again, --hours on a calendar with its own.
        {{"hours", "--cal", "nyse", "--zone", "America/New_York", "check", "2027-01-08T10:00"}, "", "open\n", 0, ""},
        {{"hours", "--cal", "nyse", "--hours", "10:00-11:00", "next-close", "2027-01-08T09:00"},
         "",
         "2027-01-08T11:00-05:00\n",
         0,
         ""},
        // A joint calendar takes none of its parts' hours; given, they count on its days off.
        {{"hours", "--cal", "nyse+uk", "check", "2027-01-08T10:00"},
         "",
         "",
         2,
         "calendar 'nyse+uk' has no opening hours: a joint calendar takes none of its parts' (their zones and "
         "sessions may differ); give them (--hours and --zone, such as 09:30-16:00 and America/New_York) or in "
         "[hours] and zone of a calendar file that extends them"},
        {{"hours", "--cal", "nyse+uk", "--hours", "09:30-11:30", "--zone", "America/New_York", "add",
          "2026-12-24T11:00", "1h"},
         "",
         "2026-12-29T10:00-05:00\n",
         0,
         ""},
    };
    check_cases(cases);
}

}  // namespace
