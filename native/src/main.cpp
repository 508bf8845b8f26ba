/*
 * Calls run() and exits with status 0 when it returns.
 */
#include "run.h"

int main() {
  vantorel::run();
}
