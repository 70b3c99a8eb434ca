/* The baseline for the start-up, memory and round-trip figures: a bare
 * GtkWindow with a WebKitWebView and nothing of ours. It loads the URL it is
 * given and answers the page's script messages to "bench" with the message's
 * own value, which is the engine's own round trip.
 *
 *   bare_webview URL [CERT.pem HOST]   (trust CERT for HOST, as a development
 *                                      build of the client does)
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static gboolean on_bench_message_with_reply(WebKitUserContentManager *manager, JSCValue *value,
                                            WebKitScriptMessageReply *reply, gpointer user_data) {
  (void)manager;
  (void)user_data;
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: %s URL [CERT.pem HOST]\n", argv[0]);
    return 2;
  }
  WebKitWebContext *context = webkit_web_context_get_default();
  if (argc >= 4) {
    GError *error = NULL;
    GTlsCertificate *cert = g_tls_certificate_new_from_file(argv[2], &error);
    if (cert == NULL) {
      g_printerr("cannot read %s: %s\n", argv[2], error->message);
      return 1;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, cert, argv[3]);
    g_object_unref(cert);
  }

  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-with-reply-received::bench",
                   G_CALLBACK(on_bench_message_with_reply), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bench", NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  return 0;
}
