// The veluna executable. The application and the command-line roles arrive with their subsystems;
// until then it says what it can do.
#include <cstdio>

int main() {
    std::fputs("veluna: the application is not built yet.\n", stderr);
    return 1;
}
