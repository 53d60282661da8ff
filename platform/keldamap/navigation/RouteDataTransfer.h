#pragma once

// A route's stored bytes as the engine hands them out (GetRouteData) and takes them back one at
// a time (PutRouteDataByte, FinishRouteData).

#include "keldamap/navigation/Route.h"
#include "keldamap/navigation/RouteCodec.h"

#include <cstdint>
#include <vector>

namespace kelda {

class RouteDataTransfer
{
public:
    // The bytes of `route`, valid until release() or the next call; nullptr and length 0
    // without a route.
    const std::uint8_t* encode(const Route* route, int& length);
    void release();

    // As RouteDataInput.
    int put(int byte) { return input_.put(byte); }
    bool finish(Route& out) { return input_.finish(out); }
    void reset() { input_.reset(); }

private:
    std::vector<std::uint8_t> bytes_;
    RouteDataInput input_;
};

} // namespace kelda
