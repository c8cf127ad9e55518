/* A ring buffer of samples. */
#ifndef RING_H
#define RING_H

#ifdef __cplusplus
extern "C" {
#endif

void ring_put(int sample);
int ring_sum(void);
int scale_sample(int sample); /* scale.cpp */
int tick_count(int ticks);    /* tick.s */

#ifdef __cplusplus
}
#endif

#endif
