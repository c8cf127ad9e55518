// One record of a kind kept aside and handed out first, so that the common
// case takes no memory: the clean-up after a failure to get memory still
// lists the directories it removes. Only a second record in use at the same
// time comes from the heap (null when there is none).
#pragma once

#include <new>

template <typename Record>
struct spare_record {
    Record kept;
    bool taken = false;
};

template <typename Record>
Record* spare_take(spare_record<Record>& spare) {
    if (spare.taken) return new (std::nothrow) Record;
    spare.taken = true;
    return &spare.kept;
}

template <typename Record>
void spare_give_back(spare_record<Record>& spare, Record* record) {
    if (record == &spare.kept) {
        spare.taken = false;
    } else {
        delete record;
    }
}
