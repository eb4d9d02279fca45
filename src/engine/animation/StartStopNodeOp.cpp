/*
 * Finds the time span covered by an item's keyed channels and, if it is not empty, gives the node
 * a controller for it.
 */
#include "engine/animation/StartStopNodeOp.h"

#include <cmath>

#include "engine/animation/Controllers.h"

namespace greyfern {

void StartStopNodeOp::apply(Ref<Node>& node, const SceneItem& item) {
    bool any = false;
    float start = 0.0f, end = 0.0f;
    for (const Ref<Envelope>& channel : item.channels) {
        if (!channel || channel->keyCount() == 0) continue;
        // Keys are time-sorted, so the outer two bound the channel's span.
        float first = channel->firstKey()->time;
        float last = channel->lastKey()->time;
        start = any ? std::fmin(start, first) : first;
        end = any ? std::fmax(end, last) : last;
        any = true;
    }
    if (any && std::fabs(end - start) > 0.0f)
        node->addController(Ref<Controller>(new StartStopController(start, end + 2.0f)));
}

}  // namespace greyfern
