#include "platform/BuildSettings.h"

#include <iostream>

int main()
{
    std::cout << quarrow::build::productName << ' ' << quarrow::build::version << " ("
              << quarrow::build::bundleIdentifier << ")\n";
    return 0;
}
