// The fast fuzz target of the command loop: any bytes go to one Engine, starting a new game, that
// thinks with the brain's own search at the brain's own depth, checked as checks.h says; only
// the checks' further think on the final position is shallower.
#include <cstdint>
#include <memory>
#include <string_view>

#include "checks.h"
#include "protocol/engine.h"
#include "search/search_common.h"
#include "session_mutator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcheck::gTargetName = "brain_fuzz";
    sessionmutator::gGrowDepth = quintet::kRootDepth;
    return 0;
}

namespace {

// The session's own thinks run at the brain's depth, each checked; the further think on the
// final position is there for its checks, and at full depth it took a quarter of an input's time.
constexpr int kFurtherThinkDepth = 2;

quintet::Engine& engine() {
    static std::unique_ptr<quintet::Engine> kept = std::make_unique<quintet::Engine>();
    return *kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzcheck::Session session;
    session.engine = &engine();
    session.furtherThinkDepth = kFurtherThinkDepth;
    fuzzcheck::startGame(*session.engine);
    fuzzcheck::runAndCheck(session, std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
