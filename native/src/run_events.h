/*
 * Reacts to the event loop's Ready and Reopen events, ignoring others.
 */
#pragma once
#include "fw/app.h"

namespace vantorel {

void run_event_handler(fw::App& app, const fw::RunEvent& event);

}  // namespace vantorel
