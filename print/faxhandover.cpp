#include "faxhandover.h"

namespace {
FaxHandOver::Factory& installed()
{
    static FaxHandOver::Factory factory;
    return factory;
}
}

void FaxHandOver::setButtonFactory(const Factory& factory)
{
    installed() = factory;
}

FaxHandOver* FaxHandOver::createButton(QWidget* parent)
{
    return installed() ? installed()(parent) : nullptr;
}
