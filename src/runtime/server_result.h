#pragma once

// The outcome of an exchange with the account server.
class ServerResult {
 public:
  enum class ErrorCode { Success = 0, NetworkError = 1, ClientError = 2, ServerError = 3 };

  ErrorCode errorCode = ErrorCode::Success;
};
