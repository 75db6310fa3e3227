#pragma once

#include "server/store/horse_store.hpp"

namespace server {

class PgConnection;

// Bought horses in a PostgreSQL database (table owned_horses).
class PgHorseStore final : public HorseStore {
 public:
  explicit PgHorseStore(PgConnection& connection) : db_(connection) {}

  std::vector<std::int32_t> Owned(std::int64_t accountId) override;
  Purchase Buy(std::int64_t accountId, std::int32_t horse, std::int64_t price) override;

 private:
  PgConnection& db_;
};

}  // namespace server
