#include "common/best_of_rounds.h"
#include "common/stopwatch.h"
#include "dev_server/dev_json_reader.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// As wide as an object of a body may be, and as many as a bulk of rooms a caller might send.
int kMembers = 10000;
constexpr int kObjects = 40;
constexpr int kRounds = 3;
// Names sharing this many low bits of their standard hash fill a few places of an index of
// 10,000 names on that hash (32,768 places), each new one walking past all those before it.
constexpr int kCollidingBits = 13;

std::string object(const std::function<bool(const std::string&)>& chosen)
{
    std::string text = "{";
    int found = 0;
    for (std::size_t candidate = 0; found < kMembers; ++candidate) {
        const std::string name = "salle-" + std::to_string(candidate);
        if (!chosen(name))
            continue;
        text += (found ? ",\"" : "\"") + name + "\":" + std::to_string(found);
        ++found;
    }
    return text + "}";
}

std::string listOf(const std::string& row)
{
    std::string text = "[";
    for (int i = 0; i < kObjects; ++i)
        text += (i ? "," : "") + row;
    return text + "]";
}

double readMs(const std::string& body)
{
    const Stopwatch timer;
    const DevJsonReader::Body read = DevJsonReader::readBody(body.data(), body.data() + body.size(),
                                                             DevJsonReader::BodyBounds{std::string(), 20000, 32});
    if (read.fault != DevJsonReader::Fault::none || read.value.size() != std::size_t(kObjects))
        throw std::runtime_error("the body was not read whole");
    return timer.elapsedMs();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        kMembers = std::atoi(argv[1]);
    const std::size_t mask = (std::size_t(1) << kCollidingBits) - 1;
    const std::size_t target = std::hash<std::string>{}("salle-0") & mask;
    const std::string colliding = listOf(object([&](const std::string& name) { return (std::hash<std::string>{}(name) & mask) == target; }));
    const std::string plain = listOf(object([](const std::string&) { return true; }));
    std::printf("%d objects of %d members: %.1f MiB of colliding names, %.1f MiB of plain ones\n", kObjects, kMembers,
                double(colliding.size()) / (1024.0 * 1024.0), double(plain.size()) / (1024.0 * 1024.0));
    BestOfRounds rounds(kObjects * kMembers, kRounds);
    if (!rounds.run([&] { return readMs(colliding); }, [&] { return readMs(plain); }))
        return 1;
    rounds.print("names whose standard hashes share their low 13 bits: ", "plain names:                                          ", 2);
    return 0;
}
