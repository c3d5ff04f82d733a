// The differential fuzz target of the command loop: any bytes go to two Engines, each starting a
// new game, one with the fast search and one with the reference search it must match, each checked
// as checks.h says, and the run aborts when the two searches part ways.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "checks.h"
#include "eval/position.h"
#include "protocol/engine.h"
#include "reference/reference_engine.h"
#include "reference/reference_vcf.h"
#include "session_mutator.h"

// The reference solver is wrapped (see CMakeLists.txt) to keep the reference search's VCF calls
// within bounds.
extern "C" bool __real__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(
    quintet::ReferenceSearch& search, quintet::Colour attacker, quintet::Move* move);

namespace {

using fuzzcheck::fail;
using fuzzcheck::Session;
using quintet::Colour;
using quintet::kBoardSize;
using quintet::kCellCount;
using quintet::Move;
using quintet::Position;

// Thinking at full depth would make each input take seconds; depth 3 still walks every part of
// both searches: the root's VCF questions, the inner nodes that the fast search keeps in its
// table, the last ply before the leaves, and the leaves.
constexpr int kFuzzDepth = 3;

// The reference search remembers no VCF answer and has no alpha-beta bounds, so its time grows
// exponentially on some boards: its VCF solver tries the attacker's Threat records in every
// increasing order, so its work can double with each record. A reference session that would
// start a VCF call with more records than this, or that passes this many search nodes, is
// dropped, and its input is checked with the fast search alone. Both limits depend on the input
// only, so every run drops the same sessions. At 15 records and 100,000 nodes the target ran
// some 60 inputs a second on the grown corpus; these limits keep it near 200 and still compare
// every session of up to a dozen stones in a row.
constexpr int kReferenceVcfThreatLimit = 12;
constexpr int64_t kReferenceNodeBudget = 20000;

struct OverBudget {};

bool gBudgeted = false;                              // a reference session is running
const quintet::SearchCounters* gCounters = nullptr;  // the reference session's work

void checkNodeBudget() {
    // This leaves the reference Engine in the middle of a think; its session is dropped whole.
    if (gBudgeted && gCounters->negamaxNodes > kReferenceNodeBudget) throw OverBudget{};
}

// The Threat records that the reference solver starts from: every stone's four lines.
int startingThreats(const Position& position, Colour attacker) {
    static quintet::ThreatList list;
    int8_t cells[kCellCount];
    std::memcpy(cells, position.cells, sizeof cells);
    quintet::SearchCounters counters;
    quintet::collectStartUpThreats(cells, list, counters);
    int count = 0;
    for (int t = 0; t < list.count; ++t) count += list.threats[t].owner == attacker;
    return count;
}

}  // namespace

extern "C" bool __wrap__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(
    quintet::ReferenceSearch& search, quintet::Colour attacker, Move* move) {
    if (gBudgeted && startingThreats(*search.position, attacker) > kReferenceVcfThreatLimit) {
        throw OverBudget{};
    }
    return __real__ZN7quintet16findVcfReferenceERNS_15ReferenceSearchEiPNS_4MoveE(search, attacker,
                                                                                  move);
}

namespace {

// The two Engines, kept for the whole run (see fuzzcheck::startGame); the reference one thinks
// with the reference search.
struct Engines {
    quintet::Engine fast;
    quintet::Engine reference;
    quintet::ReferenceSearch search;
    Engines() {
        fast.searchDepth = kFuzzDepth;
        reference.searchDepth = kFuzzDepth;
        quintet::useReferenceSearch(reference, search);
    }
};

Engines& engines() {
    static std::unique_ptr<Engines> kept = std::make_unique<Engines>();
    return *kept;
}

void runFastSession(Session& session, std::string_view bytes) {
    session.engine = &engines().fast;
    fuzzcheck::startGame(*session.engine);
    fuzzcheck::runAndCheck(session, bytes);
}

// False when the reference session ran out of budget.
bool runReferenceSession(Session& session, std::string_view bytes) {
    session.engine = &engines().reference;
    fuzzcheck::startGame(*session.engine);
    quintet::ReferenceSearch& reference = engines().search;
    reference.counters = {};
    gCounters = &reference.counters;
    gBudgeted = true;
    fuzzcheck::gRecorder.beforeStone = checkNodeBudget;
    bool finished = true;
    try {
        fuzzcheck::runAndCheck(session, bytes);
    } catch (const OverBudget&) {
        fuzzcheck::gRecorder.output = nullptr;
        finished = false;
    }
    fuzzcheck::gRecorder.beforeStone = nullptr;
    gBudgeted = false;
    return finished;
}

std::string firstDifference(const std::string& fast, const std::string& reference) {
    std::size_t line = 0;
    while (line < fast.size() && line < reference.size()) {
        std::size_t fastEnd = fast.find('\n', line);
        std::size_t referenceEnd = reference.find('\n', line);
        if (fastEnd != referenceEnd ||
            fast.compare(line, fastEnd - line, reference, line, fastEnd - line) != 0) {
            break;
        }
        line = fastEnd + 1;
    }
    return "fast \"" + fast.substr(line, fast.find('\n', line) - line) + "\", reference \"" +
           reference.substr(line, reference.find('\n', line) - line) + "\"";
}

void compareSessions(const Session& fast, const Session& reference) {
    if (fast.output != reference.output) {
        fail("the two searches replied differently",
             firstDifference(fast.output, reference.output));
    }
    const quintet::Engine& a = *fast.engine;
    const quintet::Engine& b = *reference.engine;
    if (!fuzzcheck::samePosition(a.position, b.position)) {
        fail("the two searches left different positions");
    }
    if (a.random.state != b.random.state) fail("the two searches drew different random numbers");
    if (fast.finalMoved != reference.finalMoved || fast.finalMove.x != reference.finalMove.x ||
        fast.finalMove.y != reference.finalMove.y) {
        fail("the two searches chose different moves on the final position");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcheck::gTargetName = "protocol_fuzz";
    sessionmutator::gGrowDepth = kFuzzDepth;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Session fast;
    runFastSession(fast, bytes);
    Session reference;
    if (runReferenceSession(reference, bytes)) compareSessions(fast, reference);
    return 0;
}
