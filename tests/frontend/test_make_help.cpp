// make help and the README against the Makefile they describe: every target,
// every setting, the folders make clean removes and what make test runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What make help prints in the source folder.
std::string make_help() {
    const std::string command =
        "env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -s --no-print-directory -C '" VEXOL_SOURCE_DIR "' help 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "make help failed:\n" + out;
}

// The recipe lines of a rule, without their leading tab.
std::vector<std::string> recipe(const std::string &makefile, const std::string &target) {
    std::vector<std::string> lines;
    std::istringstream in(makefile);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && (line.empty() || line[0] != '\t')) break;
        if (inside) lines.push_back(line.substr(1));
        if (line.rfind(target + ":", 0) == 0 && line.rfind(target + ":=", 0) != 0) inside = true;
    }
    return lines;
}

// The text of make help's entry for a target: from "make TARGET" to the next target.
std::string help_entry(const std::string &help, const std::string &target) {
    const std::size_t at = help.find("  make " + target + " ");
    if (at == std::string::npos) return "";
    const std::size_t next = help.find("\n  make ", at + 1);
    return help.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

struct makefile_facts {
    std::set<std::string> targets;   // every rule but the default one
    std::set<std::string> settings;  // the variables a caller sets on the command line
    std::vector<std::string> cleaned;
    std::vector<std::string> tested;  // the makes that make test runs
};

makefile_facts read_makefile(const std::string &makefile) {
    makefile_facts f;
    // A setting has a default (NAME ?= ...), or the Makefile asks whether it was given.
    const std::regex rule(R"(^([a-z][a-z0-9-]*):([^=]|$))"), setting(R"(^([A-Z_]+) \?=)"),
        asked(R"(^if(n?)eq \(\$\((origin )?([A-Z_]+)\))");
    std::istringstream in(makefile);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, rule) && m[1] != "all") f.targets.insert(m[1]);
        if (std::regex_search(line, m, setting)) f.settings.insert(m[1]);
        if (std::regex_search(line, m, asked)) f.settings.insert(m[3]);
    }
    for (const std::string &line : recipe(makefile, "clean")) {
        std::istringstream words(line);
        for (std::string w; words >> w;)
            if (w.rfind("build", 0) == 0) f.cleaned.push_back(w);
    }
    const std::regex sub_make(R"(\$\(MAKE\)(?: --no-print-directory)? ([a-z0-9-]+))");
    for (const std::string &line : recipe(makefile, "test"))
        for (std::sregex_iterator it(line.begin(), line.end(), sub_make), end; it != end; ++it)
            f.tested.push_back((*it)[1]);
    return f;
}

TEST(MakeHelp, NamesEveryTargetSettingAndFolder) {
    const std::string makefile = read_file(VEXOL_SOURCE_DIR "/Makefile");
    ASSERT_FALSE(makefile.empty());
    const makefile_facts f = read_makefile(makefile);
    ASSERT_GT(f.targets.count("clean"), 0u);
    ASSERT_FALSE(f.cleaned.empty());
    ASSERT_FALSE(f.tested.empty());
    const std::string help = make_help();
    ASSERT_EQ(help.rfind("Targets:\n", 0), 0u) << help;

    for (const std::string &t : f.targets) {
        SCOPED_TRACE("target " + t);
        const std::regex named("make(, make)* " + t + "[ ,\n]");
        EXPECT_TRUE(std::regex_search(help, named)) << help;
    }
    for (const std::string &s : f.settings) EXPECT_NE(help.find("\n  " + s + " "), std::string::npos) << s;
    const std::string clean = help_entry(help, "clean");
    for (const std::string &folder : f.cleaned) EXPECT_NE(clean.find(folder + "/"), std::string::npos) << folder;
    const std::string test = help_entry(help, "test");
    for (const std::string &make : f.tested) EXPECT_NE(test.find(make), std::string::npos) << make << "\n" << test;
}

// The README's tables and the build and test pages name the same.
TEST(MakeHelp, ReadmeAndTestingPageNameEveryTargetSettingAndFolder) {
    const makefile_facts f = read_makefile(read_file(VEXOL_SOURCE_DIR "/Makefile"));
    for (const char *page : {"/README.md", "/docs/testing.md"}) {
        SCOPED_TRACE(page);
        const std::string text = read_file(std::string(VEXOL_SOURCE_DIR) + page);
        ASSERT_FALSE(text.empty());
        for (const std::string &t : f.targets) EXPECT_NE(text.find("`make " + t + "`"), std::string::npos) << t;
        for (const std::string &s : f.settings) EXPECT_TRUE(std::regex_search(text, std::regex("`" + s + "[`=]"))) << s;
        const std::size_t clean_row = text.find("`make clean`");
        ASSERT_NE(clean_row, std::string::npos);
        const std::string clean = text.substr(clean_row, text.find('\n', clean_row) - clean_row);
        for (const std::string &folder : f.cleaned)
            EXPECT_NE(clean.find("`" + folder + "/`"), std::string::npos) << folder << "\n" << clean;
        const std::size_t test_row = text.find("| `make test` |");
        ASSERT_NE(test_row, std::string::npos);
        const std::string test = text.substr(test_row, text.find('\n', test_row) - test_row);
        for (const std::string &make : f.tested) EXPECT_NE(test.find(make), std::string::npos) << make << "\n" << test;
    }
}

}  // namespace
