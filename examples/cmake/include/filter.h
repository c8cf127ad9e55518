// A smoothing filter over any sample type, instantiated from two sources.
#ifndef FILTER_H
#define FILTER_H

template <class Sample>
Sample smooth(Sample previous, Sample next) {
    return static_cast<Sample>((previous * 3 + next) / 4);
}

#endif
