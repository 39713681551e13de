#pragma once
// The state of an asynchronous derived value: loading, a value, or an error text.

enum class AsyncStatus { Loading, Ready, Failed };
