/*
 * Holds the one installed service; install() replaces the pointer and deletes nothing.
 */
#include "orderitemservice.h"

namespace {
OrderItemService* installedService = nullptr;
}

OrderItemService* OrderItemService::instance()
{
    return installedService;
}

void OrderItemService::install(OrderItemService* service)
{
    installedService = service;
}
