/* The groups of C tests, one file each. */
#ifndef KOBIC_API_TESTS_H
#define KOBIC_API_TESTS_H

void test_known_answers(void);
void test_results(void);
void test_exact_room(void);
void test_streaming_splits(void);
void test_cut_and_not_kobic(void);
void test_zeroed_states(void);

#endif
