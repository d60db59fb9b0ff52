// fxtconv: decodes, encodes and checks FXT files from the command line.

#include "tools/fxtconv/commandline.h"

#include <iostream>

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return quillet::fxtconv::RunFxtconv(args, std::cin, std::cout, std::cerr);
}
