// The processor architecture the program is built for: pages pick the tool archive by it.
#include "commands/registry.h"

namespace vantorel {
namespace {

const Registered kSystemArchitecture("get_system_architecture", fw::Thread::Main,
                                     [](fw::Services&, const fw::Call&)
                                         -> fw::Result<nlohmann::json> { return "x86_64"; });

}  // namespace
}  // namespace vantorel
