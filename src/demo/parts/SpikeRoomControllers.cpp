/*
 * The mask given to addBoxRings decides which twin the rings belong to: it sets the op's
 * showWhenPositive, apply passes that with a new envelope to a BoxController, and the controller
 * turns the envelope's value into height and visibility on each update. The op's counter picks the
 * pattern number, so boxes must reach it in column order, and target must already hold its
 * columns.
 */
#include "demo/parts/SpikeRoomControllers.h"

#include <vector>

#include "engine/core/Assert.h"
#include "engine/scene/Model.h"

using namespace greyfern;
using namespace selvara::SpikeRoomLayout;

namespace selvara {

BoxController::BoxController(const Ref<Envelope>& envelope, bool showWhenPositive, float scaleOffset)
    : envelope(envelope), showWhenPositive(showWhenPositive), scaleOffset(scaleOffset) {
    GF_ASSERT(envelope);
}

void BoxController::update(Node& node, float time) {
    const float value = envelope->evaluate(time);
    node.transform.scale.y = value + scaleOffset;
    // The two tests are exact opposites, so twins sharing an envelope never show together. A
    // falling box keeps a value above 0 and changes twin once it reaches 0.
    node.enabled = showWhenPositive ? value > 0.0f : value <= 0.0f;
}

Ref<Envelope> BoxScaleOp::boxEnvelope(int32_t box) const {
    Ref<Envelope> envelope(new Envelope);
    envelope->preBehavior = EnvelopeBehavior::Constant;
    envelope->postBehavior = EnvelopeBehavior::Repeat;
    const float first = timeOffset + BoxBlockStart;
    for (size_t i = 0; i < BoxPattern.size(); ++i) {
        EnvelopeKey key;
        key.time = float(i) * BoxStep + first;
        // With timeOffset 0, box 1 is read at steps 1 and 3: it is up at 288.5 and 289.5 and back
        // at 0 by 289 and 290.
        key.value = BoxPattern[i] == box ? height : 0.0f;
        // A raised step falls back over the next half beat; every other step holds.
        key.shape = i > 0 && BoxPattern[i - 1] == box ? EnvelopeShape::Linear : EnvelopeShape::Stepped;
        envelope->addKey(key);
    }
    // The closing key sits one phrase after the first step, so a ring that starts late still repeats
    // every 8 beats, in time with the phrase and with the echoes the music plays for it.
    EnvelopeKey closing;
    closing.time = first + BoxPhrase;
    closing.value = 0.0f;
    // Box 4 is up on the last step, so this span must fall as well; for the other boxes it runs
    // from 0 to 0.
    closing.shape = EnvelopeShape::Linear;
    envelope->addKey(closing);
    return envelope;
}

void BoxScaleOp::apply(Ref<Node>& node, const SceneItem&) {
    // The resting height is also the offset, so a raised box doubles: 0.775 becomes 1.55.
    node->addController(Ref<Controller>(new BoxController(boxEnvelope(count), showWhenPositive, height)));
    node->transform.mode |= TransformMode::Scale;
    ++count;
}

void addBoxRings(const Ref<Node>& target, const Ref<Mesh>& mesh, const LightwaveSceneLoader& reader, uint32_t mask) {
    GF_ASSERT(target && mesh && !mesh->ranges.empty());
    const std::vector<SceneItem>& items = reader.sceneItems();
    std::vector<Ref<Node>> created;
    for (int32_t side : {1, -1}) {
        for (int32_t k = 1; k <= BoxRingsPerSide; ++k) {
            // A new op per ring restarts the count, so column j follows pattern number j in every
            // ring. Ring 4 runs 2.67 beats late at scale 0.1.
            BoxScaleOp op(mask != 0, float(k) / 1.5f, 1.0f - float(k) * 0.25f * 0.9f);
            size_t j = 0;
            for (Node* column = target->firstChild.get(); column; column = column->nextSibling.get(), ++j) {
                const size_t itemIndex = size_t(FirstBoxItem) + j;
                GF_ASSERT(itemIndex < items.size());
                const SceneItem& item = items[itemIndex];
                Ref<Node> box(new SubModel(mesh->ranges.front()));
                box->mask = mask;
                LightwaveSceneLoader::setupTransform(item, *box);
                op.apply(box, item);
                box->transform.position.z += float(side) * 4.0f * float(k);
                box->transform.scale = Vector3(op.height, op.height, op.height);
                box->transform.mode |= TransformMode::Position;
                created.push_back(box);
            }
        }
    }
    // Attached after the walk, which would otherwise meet the new boxes as siblings and copy them
    // too.
    for (const Ref<Node>& box : created) addChild(target, box);
}

}  // namespace selvara
