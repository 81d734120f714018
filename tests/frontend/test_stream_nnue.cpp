// The strong search's network over the protocols' streams: UCI's EvalFile
// and the xboard option of the same name take a network file, refuse a bad
// one with the reason, and the search goes on with the network it had.
#include "session/engine.h"
#include "tests/support/nnue_file.h"
#include "tests/support/uci_session.h"

namespace {

// A good network and a bad one (cut short) in the test's folder; one of
// eight output buckets, and one of more buckets than the engine takes.
struct net_files {
    std::string good, bad, buckets, too_many_buckets;
};
net_files write_nets() {
    test_net_header h;
    h.hidden = 48;
    const std::string dir = test_net_path("");
    net_files f{dir + "stream-good.nnue", dir + "stream-bad.nnue", dir + "stream-buckets.nnue",
                dir + "stream-buckets17.nnue"};
    std::vector<std::uint8_t> bad = random_net(21, h);
    bad.resize(bad.size() - 100);
    EXPECT_TRUE(write_file(f.good, random_net(20, h)));
    EXPECT_TRUE(write_file(f.bad, bad));
    h.buckets = 8;
    EXPECT_TRUE(write_file(f.buckets, random_net(22, h)));
    h.buckets = 17;
    EXPECT_TRUE(write_file(f.too_many_buckets, random_net(23, h)));
    return f;
}

// The last iteration's score and line of a search from the start position.
std::string last_line(uci_session &s) {
    send_line(s.e, "ucinewgame");
    send_line(s.e, "position startpos moves e2e4");
    const search_reply r = go(s, "go depth 4");
    if (r.infos.empty()) return "no line";
    std::string text = std::to_string(r.infos.back().score);
    for (const std::string &m : r.infos.back().pv) text += " " + m;
    return text;
}

// UCI: the option and its default, a network loaded and named, a bad file
// refused with why and the network kept (the same search as before it), a
// network of output buckets taken, and the hand-crafted evaluation chosen
// back.
TEST(NnueStream, UciEvalFile) {
    const net_files f = write_nets();
    uci_session s;
    ASSERT_NO_FATAL_FAILURE(open_session(s, start_form::argument, nullptr, search_choice::strong));
    EXPECT_NE(s.e.output.find(std::string("option name EvalFile type string default ") + default_eval_file() + "\n"),
              std::string::npos)
        << s.e.output;
    send_line(s.e, "setoption name OwnBook value false");
    send_line(s.e, "setoption name EvalFile value <empty>");
    EXPECT_EQ(ready(s), "info string EvalFile: the strong search evaluates with <empty>\n");
    const std::string hand_crafted = last_line(s);

    send_line(s.e, "setoption name EvalFile value " + f.good);
    EXPECT_EQ(ready(s), "info string EvalFile: the strong search evaluates with stream-good.nnue\n");
    const std::string with_net = last_line(s);
    EXPECT_NE(with_net, hand_crafted);

    const struct {
        std::string file, why;
    } refused[] = {
        {f.bad, "refused: 73960 bytes, the header implies 74060 (truncated); the evaluation"},
        {f.good + ".missing", "cannot open " + f.good + ".missing"},
        {test_net_path(""), "cannot read"},
        {f.too_many_buckets, "17 output buckets, this engine takes 1 to 16"},
    };
    for (const auto &r : refused) {
        send_line(s.e, "setoption name EvalFile value " + r.file);
        const std::string told = ready(s);
        EXPECT_EQ(told.rfind("info string EvalFile: " + r.file + " refused: ", 0), 0u) << told;
        EXPECT_NE(told.find(r.why), std::string::npos) << told;
        EXPECT_NE(told.find("; the evaluation in use stays (stream-good.nnue)\n"), std::string::npos) << told;
        EXPECT_EQ(last_line(s), with_net) << r.file;
    }
    send_line(s.e, "setoption name EvalFile value " + f.buckets);
    EXPECT_EQ(ready(s), "info string EvalFile: the strong search evaluates with stream-buckets.nnue\n");
    EXPECT_NE(last_line(s), "no line");
    send_line(s.e, "setoption name EvalFile value <empty>");
    EXPECT_EQ(ready(s), "info string EvalFile: the strong search evaluates with <empty>\n");
    EXPECT_EQ(last_line(s), hand_crafted);
    send_line(s.e, "quit");
    EXPECT_EQ(wait_exit(s.e), 0);
}

// xboard under the strong search: the option is announced with the file in
// use, a good file is taken, a bad one is refused to the user with why.
TEST(NnueStream, XboardEvalFile) {
    const net_files f = write_nets();
    engine_process e = start_engine(make_engine_dir(nullptr), {"--search=strong", "xboard"});
    send_line(e, "protover 2");
    send_line(e, "ping 0");
    ASSERT_TRUE(read_until(e, "pong 0\n")) << e.output;
    EXPECT_NE(e.output.find(std::string("feature option=\"EvalFile -file ") + default_eval_file() + "\"\n"),
              std::string::npos)
        << e.output;
    const struct {
        std::string line, reply;
    } cases[] = {
        {"option EvalFile=" + f.good, "# EvalFile: the strong search evaluates with stream-good.nnue\n"},
        {"option EvalFile=" + f.bad, "telluser EvalFile " + f.bad + " refused: "},
        {"option EvalFile=<empty>", "# EvalFile: the strong search evaluates with <empty>\n"},
    };
    int n = 1;
    for (const auto &c : cases) {
        const std::size_t mark = e.output.size();
        send_line(e, c.line);
        const std::string pong = "pong " + std::to_string(n) + "\n";
        send_line(e, "ping " + std::to_string(n++));
        ASSERT_TRUE(read_until(e, pong, 20000, mark)) << e.output.substr(mark);
        EXPECT_EQ(e.output.compare(mark, c.reply.size(), c.reply), 0) << e.output.substr(mark);
    }
    EXPECT_NE(e.output.find("the header implies 74060 (truncated); the evaluation in use stays (stream-good.nnue)\n"),
              std::string::npos)
        << e.output;
    send_line(e, "quit");
    EXPECT_EQ(wait_exit(e), 0);
}

}  // namespace
