#pragma once
// The state of an asynchronous derived value: not asked yet, waiting for an answer, answered, or
// failed with an error text.

enum class AsyncStatus { Idle, Loading, Ready, Error };
