/*
 * Walks an option list word by word. TAG_Next stops at a tag and notes how many data words follow,
 * TAG_Data hands these out in order, and the next TAG_Next skips those left unread. Linked lists
 * are entered through a stack of return pointers.
 */
#include "engine/platform/tags.h"

[[maybe_unused]] static const char kTagId[] = "$ID Tag Support V1.0 $";

void TAG_Rewind(TagIterator* it) {
    it->read = it->start;
    it->depth = 0;
    it->data_left = 0;
    it->tags_read = 0;
}

int TAG_Start(TagIterator* it, const TagWord* first) {
    it->start = first;
    it->flags = TAG_ACTIVE | TAG_READABLE;
    it->tag = 0;
    TAG_Rewind(it);
    return 1;
}

TagWord TAG_ReadWord(TagIterator* it) {
    if (!(it->flags & TAG_READABLE) || !it->read) return 0;
    return *it->read++;
}

void TAG_SkipData(TagIterator* it) {
    while (it->data_left > 0) {
        --it->data_left;
        TAG_ReadWord(it);
    }
}

int TAG_Next(TagIterator* it) {
    if (!(it->flags & TAG_ACTIVE)) return 0;
    for (;;) {
        TAG_SkipData(it);
        TagWord w = TAG_ReadWord(it);
        ++it->tags_read;
        it->tag = w;
        if (w == TAG_END) {
            // The end of a linked list resumes at the word after its link; only the outermost end
            // stops the walk.
            if (it->depth == 0) {
                it->flags &= ~TAG_ACTIVE;
                return 0;
            }
            --it->depth;
            it->read = it->saved[it->depth];
            continue;
        }
        if (w != TAG_LINK) {
            it->data_left = TAG_DataCount(w);
            return 1;
        }
        // With eight links open, saved is full, so a further one ends the walk.
        if (it->depth >= TAG_MAX_DEPTH) {
            it->flags &= ~TAG_ACTIVE;
            return 0;
        }
        const TagWord* target = reinterpret_cast<const TagWord*>(TAG_ReadWord(it));
        if (!target) continue;
        it->saved[it->depth++] = it->read;
        it->read = target;
    }
}

TagWord TAG_Data(TagIterator* it) {
    if (!(it->flags & TAG_ACTIVE) || it->data_left == 0) return 0;
    --it->data_left;
    return TAG_ReadWord(it);
}
