// completion_test.cpp - daycalc's bash completion as a user meets it: an
// interactive bash in a tmux pane, a line typed and Tab pressed, with the
// bash-completion package loaded and without it (the completion sourced
// alone, as from ~/.bashrc).  The calendars offered are those that load,
// from the user's folder too; file names come after --csv, --holidays and
// a --cal path, each whole whatever it holds (blanks, quotes, `*`, `?`,
// `[`), quoted as bash quotes them; an option's value also after `=`.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "test_files.h"
#include "tmux_pane.h"

namespace {

struct Completion {
    std::string typed;
    std::string line;  // the command line after one Tab (a blank after a word completed); or, after
                       // two, the candidates listed ("a  b")
    bool listed = false;
};

class DaycalcCompletion : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_FALSE(home_.path.empty());
        const std::string calendars = home_.file("config/daycount/calendars");
        std::filesystem::create_directories(calendars);
        write(calendars + "/bright.toml", "name = \"bright\"\ndescription = \"d\"\nweekend = []\n");
        write(calendars + "/broken.toml", "name = \"broken\"\n");  // no description: does not load
        for (const char* file : {"days-off.txt", "orders.csv", "mycal.toml", "two words.csv", "two.csv",
                                 "it's here.csv", "x[1].csv", "x1.csv", "q?.csv", "qq.csv", "off *.txt"})
            write(home_.file(file), "");
        std::filesystem::create_directories(home_.file("our cals"));
        write(home_.file("our cals/office*.toml"), "");
        std::string rc = "PS1='$ '\n";
        if (GetParam()) rc += "source " + sh_quoted(BASH_COMPLETION_SCRIPT) + "\n";
        rc += "source " + sh_quoted(DAYCALC_COMPLETION) + "\n";
        write(home_.file("rc"), rc);
        const std::string program = DAYCALC_PATH;
        ASSERT_TRUE(pane_.start("cd " + sh_quoted(home_.path) + " && exec env -i TERM=xterm HOME=" +
                                    sh_quoted(home_.path) + " XDG_CONFIG_HOME=" + sh_quoted(home_.file("config")) +
                                    " PATH=" + sh_quoted(program.substr(0, program.rfind('/'))) +
                                    ":/usr/bin:/bin bash --noprofile --rcfile rc -i",
                                120, 40));
        ASSERT_TRUE(eventually([&] { return row(1) == "$"; })) << pane_.capture();
    }

    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // The screen row `r` (from 1), without its trailing blanks.
    std::string row(int r) const { return pane_.row_text(r); }

    static std::string trimmed(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    TempDir home_{"daycalc-completion"};
    TmuxPane pane_{"completion"};
};

TEST_P(DaycalcCompletion, CompletesWhatATabShouldGive) {
    const Completion cases[] = {
        {"daycalc d", "daycalc days "},
        {"daycalc holidays --format=j", "daycalc holidays --format=json "},
        {"daycalc holidays --format=", "csv   ics   json  text", true},
        {"daycalc days --format ", "csv   json  text", true},  // no ics
        {"daycalc between --per w", "daycalc between --per week "},
        {"daycalc days --la", "daycalc days --last-per "},
        {"daycalc add --land a", "after  any", true},
        {"daycalc add --cal=ny", "daycalc add --cal=nyse "},
        {"daycalc add --cal ta", "daycalc add --cal target "},
        {"daycalc add --cal br", "daycalc add --cal bright "},  // broken.toml does not load
        {"daycalc add --cal u", "uk  us", true},
        {"daycalc check --cal ./my", "daycalc check --cal ./mycal.toml "},
        {"daycalc add --holidays da", "daycalc add --holidays days-off.txt "},
        {"daycalc add --csv=or", "daycalc add --csv=orders.csv "},
        {"daycalc check --csv or", "daycalc check --csv orders.csv "},
        {"daycalc between --in", "daycalc between --inclusive "},
        {"daycalc check --we", "daycalc check --weekend "},
        {"daycalc check --weekend f", "daycalc check --weekend fri,sat "},
        {"daycalc holidays --holidays=da", "daycalc holidays --holidays=days-off.txt "},
        // The market dates: their commands, conventions, steps and joint calendars.
        {"daycalc sch", "daycalc schedule "},
        {"daycalc adjust --conv", "daycalc adjust --convention "},
        {"daycalc adjust --convention mod", "daycalc adjust --convention modified-"},
        {"daycalc adjust --convention modified-", "modified-following  modified-preceding", true},
        {"daycalc schedule --end-convention=ne", "daycalc schedule --end-convention=nearest "},
        {"daycalc schedule --every 6", "daycalc schedule --every 6m "},
        {"daycalc add --end", "daycalc add --end-of-month "},
        {"daycalc add --cal nyse+ta", "daycalc add --cal nyse+target "},
        {"daycalc add --cal=nyse+u", "nyse+uk  nyse+us", true},
        // Names with blanks, quotes and glob characters, each one name, never split or expanded.
        {"daycalc add --csv two", "two words.csv  two.csv", true},
        {"daycalc add --csv two\\ ", "daycalc add --csv two\\ words.csv "},
        {"daycalc check --csv it", "daycalc check --csv it\\'s\\ here.csv "},
        {"daycalc add --holidays \"it", "daycalc add --holidays \"it's here.csv\" "},
        {"daycalc add --csv x[", "daycalc add --csv x\\[1\\].csv "},  // not x1.csv
        {"daycalc check --csv=q", "q?.csv  qq.csv", true},
        {"daycalc add --holidays off", "daycalc add --holidays off\\ \\*.txt "},
        {"daycalc add --cal ./our", "daycalc add --cal ./our\\ cals/"},
        {"daycalc add --cal ./our\\ cals/", "daycalc add --cal ./our\\ cals/office\\*.toml "},
        {"daycalc between --cal=./our\\ cals/o", "daycalc between --cal=./our\\ cals/office\\*.toml "},
        // hours: its questions after its options' values, then its operands; zones by their names.
        {"daycalc hou", "daycalc hours "},
        {"daycalc hours --cal nyse next-", "next-close  next-open", true},
        {"daycalc hours --cal nyse next-open n", "daycalc hours --cal nyse next-open now "},
        {"daycalc hours between --se", "daycalc hours between --seconds "},
        {"daycalc hours --zone Europe/Berl", "daycalc hours --zone Europe/Berlin"},
    };
    for (const Completion& c : cases) {
        SCOPED_TRACE(c.typed);
        pane_.type(c.typed);
        pane_.keys({"Tab"});
        if (c.listed) pane_.keys({"Tab"});
        // The line completed on row 1; candidates listed on row 2, the line again on row 3.
        const bool done = eventually([&] {
            return c.listed ? row(2) == c.line && row(3) == trimmed("$ " + c.typed) : row(1) == trimmed("$ " + c.line);
        });
        EXPECT_TRUE(done) << pane_.capture();
        pane_.keys({"C-u", "C-l"});
        ASSERT_TRUE(eventually([&] { return row(1) == "$" && row(2).empty(); })) << pane_.capture();
    }
    EXPECT_EQ(pane_.capture().find("command not found"), std::string::npos) << pane_.capture();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBashCompletion, DaycalcCompletion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithBashCompletion" : "Alone";
                         });

}  // namespace
