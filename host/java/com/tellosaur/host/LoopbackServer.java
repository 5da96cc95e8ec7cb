// LoopbackServer: the harness's stand-in for the game's servers (reports and the own-ad
// catalogue), on 127.0.0.1 only. It answers every request with 404 and keeps the request
// targets, so a scenario sees what the library sent from inside the JVM.
package com.tellosaur.host;

import com.sun.net.httpserver.HttpServer;
import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.util.ArrayList;
import java.util.List;

final class LoopbackServer implements AutoCloseable {
    private final HttpServer server;
    private final List<String> targets = new ArrayList<>();

    LoopbackServer() throws IOException {
        server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/", exchange -> {
            synchronized (targets) {
                targets.add(exchange.getRequestURI().getRawPath()
                            + (exchange.getRequestURI().getRawQuery() == null ? "" : "?" + exchange.getRequestURI().getRawQuery()));
            }
            exchange.sendResponseHeaders(404, -1);
            exchange.close();
        });
        server.start();
    }

    /** The base URL, ending in "/". */
    String url() {
        return "http://127.0.0.1:" + server.getAddress().getPort() + "/";
    }

    /** The targets (path and query) of the requests received so far, in order. */
    List<String> targets() {
        synchronized (targets) {
            return new ArrayList<>(targets);
        }
    }

    @Override
    public void close() {
        server.stop(0);
    }
}
