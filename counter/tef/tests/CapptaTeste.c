/* Stand-in of the Cappta payment client library: the nine entry points the
   back-end resolves, doing nothing. Built once without PagamentoDebito. */

int AutenticarPdv(void) { return 0; }
int CancelarPagamento(void) { return 0; }
int ConfirmarPagamentos(void) { return 0; }
int DesfazerPagamentos(void) { return 0; }
int EnviarParametro(void) { return 0; }
int IniciarMultiCartoes(void) { return 0; }
#ifndef SEM_PAGAMENTO_DEBITO
int PagamentoDebito(void) { return 0; }
#endif
int ReimprimirCupom(void) { return 0; }
int ReimprimirUltimoCupom(void) { return 0; }
