// hlist on a terminal: in an 80x25 tmux pane with text on the screen, the
// screen is cleared and the report starts at the top; with standard output
// redirected the screen is still cleared and the file holds the report alone.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "eventually.h"
#include "test_files.h"
#include "tmux_pane.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + sep.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A private tmux server with one 80x25 pane running a shell.
class Pane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        ASSERT_TRUE(pane_.start("exec /bin/sh"));
    }

    void type_line(const std::string& line) {
        pane_.type(line);
        pane_.keys({"Enter"});
    }
    std::vector<std::string> screen() {
        std::vector<std::string> rows = split(pane_.capture(), "\n");
        for (std::string& r : rows) r = rtrim(r);
        return rows;
    }
    bool shows(const std::vector<std::string>& rows, const std::string& text) {
        for (const std::string& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
    // Polls the pane until it shows `text`; the screen then, or empty after the deadline.
    std::vector<std::string> wait_for(const std::string& text) {
        std::vector<std::string> rows;
        if (eventually([&] { return shows(rows = screen(), text); }, 20s)) return rows;
        ADD_FAILURE() << "the pane never showed \"" << text << "\"";
        return {};
    }
    void fill_screen() {
        type_line("i=0; while [ $i -lt 30 ]; do i=$((i+1)); echo FILLER $i; done");
        ASSERT_FALSE(wait_for("FILLER 30").empty());
    }

    TmuxPane pane_{std::string("hlist-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    TempDir dir_{"hlist_screen"};
};

// The report's lines as the pane shows them (trailing blanks dropped).
std::vector<std::string> golden_lines() {
    std::vector<std::string> lines = split(read_file(std::string(GOLDEN_DIR) + "/1990.txt"), "\r\n");
    for (std::string& l : lines) l = rtrim(l);
    return lines;
}

const std::regex ELAPSED_LINE(" Operation required [01]\\.000000 seconds");

TEST_F(Pane, ReportStartsAtTheTopOfACleanScreen) {
    fill_screen();
    type_line(sh_quoted(HLIST_PATH) + " 1990; echo; echo END-$?");
    const std::vector<std::string> rows = wait_for("END-0");
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(shows(rows, "FILLER"));
    const std::vector<std::string> want = golden_lines();
    ASSERT_GE(rows.size(), want.size() + 1);
    for (std::size_t i = 0; i + 1 < want.size(); ++i) EXPECT_EQ(rows[i], want[i]) << "row " << i + 1;
    EXPECT_TRUE(std::regex_match(rows[want.size() - 1], ELAPSED_LINE)) << rows[want.size() - 1];
    EXPECT_EQ(rows[want.size()], "END-0");
}

TEST_F(Pane, RedirectedReportStillClearsTheScreen) {
    fill_screen();
    const std::string file = dir_.file("report");
    type_line(sh_quoted(HLIST_PATH) + " 1990 > " + sh_quoted(file) + "; echo END-$?");
    const std::vector<std::string> rows = wait_for("END-0");
    ASSERT_FALSE(rows.empty());
    EXPECT_FALSE(shows(rows, "FILLER"));
    EXPECT_FALSE(shows(rows, "HOLIDAYS"));  // the report went to the file only
    EXPECT_EQ(rows[0], "END-0");            // the shell's next output lands at the top

    const std::string report = read_file(file);
    const std::string want = read_file(std::string(GOLDEN_DIR) + "/1990.txt");
    const std::string prefix = "\r\n Operation required ";
    const std::size_t at = report.rfind(prefix);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_EQ(report.substr(0, at), want.substr(0, want.rfind(prefix)));  // no escape sequence in the file
    EXPECT_TRUE(std::regex_match(report.substr(at + 2), ELAPSED_LINE)) << report.substr(at);
}

}  // namespace
