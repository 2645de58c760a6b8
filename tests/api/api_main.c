/* The C tests of libkobic, by name: `kobic_api_tests NAME` runs one group,
 * `kobic_api_tests` all. Each group is a table of cases; a failure names the
 * case and the check, and the run ends with status 1. */
#include "api_check.h"
#include "api_tests.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char *api_case = "";
unsigned api_failures = 0;

void api_check(int ok, const char *what, const char *file, int line)
{
    if (ok)
        return;
    if (++api_failures <= 50)
        fprintf(stderr, "%s:%d: %s: check failed: %s\n", file, line, api_case, what);
}

static const struct {
    const char *name;
    void (*run)(void);
} groups[] = {
    {"known_answers", test_known_answers},
    {"results", test_results},
    {"exact_room", test_exact_room},
    {"streaming_splits", test_streaming_splits},
    {"cut_and_not_kobic", test_cut_and_not_kobic},
    {"zeroed_states", test_zeroed_states},
};

int main(int argc, char **argv)
{
    size_t g;
    int ran = 0;
    for (g = 0; g < sizeof groups / sizeof groups[0]; ++g) {
        if (argc > 1 && strcmp(argv[1], groups[g].name) != 0)
            continue;
        groups[g].run();
        ran = 1;
    }
    if (!ran) {
        fprintf(stderr, "no test group %s\n", argv[1]);
        return 1;
    }
    if (api_failures > 0) {
        fprintf(stderr, "%u checks failed\n", api_failures);
        return 1;
    }
    return 0;
}
