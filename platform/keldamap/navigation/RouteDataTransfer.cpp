/*
 * Encodes a route into a member buffer, so the pointer handed out stays good after the call
 * returns.
 */
#include "keldamap/navigation/RouteDataTransfer.h"

#include <limits>

namespace kelda {

const std::uint8_t* RouteDataTransfer::encode(const Route* route, int& length)
{
    length = 0;
    bytes_.clear();
    if (!route)
        return nullptr;
    bytes_ = EncodeRoute(*route);
    // The length goes out as an int, which could not hold a larger size.
    if (bytes_.size() > std::size_t(std::numeric_limits<int>::max())) {
        bytes_.clear();
        return nullptr;
    }
    length = static_cast<int>(bytes_.size());
    return bytes_.data();
}

void RouteDataTransfer::release()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
}

} // namespace kelda
