/*
 * Forwards a handler's calls to the session. Copies of an Exchange share ownership of that
 * session, so holding one keeps the connection's object alive until an answer is ready; the
 * session itself moves the work to its strand.
 */
#include "net/exchange.hpp"

#include "net/session.hpp"

namespace quillary::net {

const RequestHead& Exchange::head() const { return session_->head(); }

std::string Exchange::remote_address() const { return session_->remote_address(); }

boost::asio::any_io_executor Exchange::executor() const { return session_->executor(); }

void Exchange::read_body(std::size_t limit, std::function<void(std::optional<std::string>)> done) const {
  session_->read_body(limit, std::move(done));
}

void Exchange::respond(Response response) const { session_->respond(std::move(response)); }

void Exchange::respond(std::shared_ptr<const SharedResponse> response) const { session_->respond(std::move(response)); }

void Exchange::take_over(TakeOver then) const { session_->take_over(std::move(then)); }

}  // namespace quillary::net
