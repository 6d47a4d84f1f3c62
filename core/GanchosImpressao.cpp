/*
 * Defines the print and report hooks, each a global std::function that starts empty, and one free
 * function per hook that forwards its arguments to it. Every forwarder hands kv::gancho the hook
 * and a routine name, then calls what gancho returns with the arguments in the same order,
 * returning its result where there is one. RotinaIndisponivel builds the message naming a routine,
 * and RecusaRotinaIndisponivel throws it as an Exception. Each hook must be assigned before its
 * forwarder is called for the registered routine to run.
 */
#include "core/GanchosImpressao.h"
#include "core/GanchosBoletosPedido.h"

#include "platform/db/Exceptions.h"

namespace kv {

// Assigning an empty function puts a hook back into the state it starts in.
std::function<void(const QString &, const QString &, const QString &, const QString &)> ExecutaRelatorioJasperHook;
std::function<void(const QString &, const QStringList &, const QStringList &, const ConexoesRave &)> ExecutaRaveHook;
std::function<QString()> EscolheTipoImpressoraHook;
std::function<void(const QString &, const QString &, const QString &, const QString &, const QString &, QChar,
                   const QString &, const QString &, const QString &, const QString &, bool, bool)>
    ImprimeNotaFiscalHook;
std::function<void(const QString &, const QString &, bool, bool, bool)> ImprimeRascunhoHook;
// The output object travels by non-const reference to the hook, so the hook can write into the
// caller's SaidaImpressao.
std::function<void(SaidaImpressao &, const QString &, TDataSet *, const QString &, int)>
    ImprimeDuplicatasMarcadasHook;
std::function<void(SaidaImpressao &, const QString &, TDataSet *, const QString &, int)>
    ImprimeNotasPromissoriasMarcadasHook;
std::function<void(SaidaImpressao &, TDataSet *, const QString &, int)> ImprimeBoletosBancoMarcadosHook;
std::function<void(int, int, const QString &, const QString &, bool)> ImprimeMapaSeparacaoHook;
std::function<void(const QString &, const QString &, const QString &)> ExecutaMapaLayout5Hook;
std::function<void(const QString &, const QString &)> MapeiaCarregamentoHook;
std::function<void(int, const QList<TZebraItem> &, int, MemoBase *)> ImprimeEtiquetasHook;
std::function<void()> CadastroFolhaEtiquetasHook;
std::function<void(const QString &, const QString &)> ImprimeNotaFiscalBalcaoHook;
std::function<void(int, const QString &, bool)> ImprimeBoletosCarregamentoHook;
std::function<void(int, const QString &, bool)> ImprimeBoletosPedidoHook;
std::function<void(const QString &, const QString &, bool)> ImprimeRomaneioLayout1Hook;
std::function<void(const QString &, const QString &, bool)> ImprimeRomaneioLayout2Hook;

QString RotinaIndisponivel(const QString &rotina)
{
    // The message, in Portuguese, puts the routine name in quotes: given "ExecutaRave", it says
    // that the routine "ExecutaRave" is not available in this version.
    return QStringLiteral("A rotina \"%1\" não está disponível nesta versão do Kelvora.").arg(rotina);
}

void RecusaRotinaIndisponivel(const char *rotina)
{
    // The name is read as Latin-1, one byte per character, and the finished message is thrown by
    // value.
    throw Exception(RotinaIndisponivel(QString::fromLatin1(rotina)));
}

} // namespace kv

void ExecutaRelatorioJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                            const QString &flag)
{
    kv::gancho(kv::ExecutaRelatorioJasperHook, "ExecutaRelatorioJasper")(relatorio, parametros, formato, flag);
}

void ExecutaRave(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                 const kv::ConexoesRave &conexoes)
{
    kv::gancho(kv::ExecutaRaveHook, "ExecutaRave")(arquivo, nomes, valores, conexoes);
}

QString EscolheTipoImpressora()
{
    // The only forwarder in this file that returns a value: the hook's QString is passed back as
    // it is.
    return kv::gancho(kv::EscolheTipoImpressoraHook, "EscolheTipoImpressora")();
}

void ImprimeNotaFiscal(const QString &empresa, const QString &condicaoNota, const QString &condicaoItem,
                       const QString &condicaoNumero, const QString &condicaoSerie, QChar natureza,
                       const QString &impressora, const QString &motivo, const QString &filtroImpressas,
                       const QString &statusCarregamento, bool flagLayout, bool flagRascunho)
{
    // The twelve arguments reach the hook in parameter order, with natureza as a single QChar.
    kv::gancho(kv::ImprimeNotaFiscalHook, "ImprimeNotaFiscal")(empresa, condicaoNota, condicaoItem, condicaoNumero,
                                                               condicaoSerie, natureza, impressora, motivo,
                                                               filtroImpressas, statusCarregamento, flagLayout,
                                                               flagRascunho);
}

void ImprimeRascunho(const QString &sql, const QString &impressora, bool anuncia, bool viaAutorizacao,
                     bool quintoFlag)
{
    kv::gancho(kv::ImprimeRascunhoHook, "ImprimeRascunho")(sql, impressora, anuncia, viaAutorizacao, quintoFlag);
}

void ImprimeDuplicatasMarcadas(kv::SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                               const QString &colunaMarca, int tipo)
{
    // The duplicate and promissory-note forwarders share one signature: output, printer, data set,
    // marking column and type.
    kv::gancho(kv::ImprimeDuplicatasMarcadasHook, "ImprimeDuplicatasMarcadas")(saida, impressora, dados,
                                                                               colunaMarca, tipo);
}

void ImprimeNotasPromissoriasMarcadas(kv::SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                                      const QString &colunaMarca, int tipo)
{
    kv::gancho(kv::ImprimeNotasPromissoriasMarcadasHook, "ImprimeNotasPromissoriasMarcadas")(saida, impressora,
                                                                                             dados, colunaMarca, tipo);
}

void ImprimeBoletosBancoMarcados(kv::SaidaImpressao &saida, TDataSet *dados, const QString &colunaMarca, int banco)
{
    kv::gancho(kv::ImprimeBoletosBancoMarcadosHook, "ImprimeBoletosBancoMarcados")(saida, dados, colunaMarca, banco);
}

void ImprimeMapaSeparacao(int empresa, int carregamento, const QString &pedidos, const QString &porta,
                          bool mensagens)
{
    kv::gancho(kv::ImprimeMapaSeparacaoHook, "ImprimeMapaSeparacao")(empresa, carregamento, pedidos, porta,
                                                                     mensagens);
}

void ExecutaMapaLayout5(const QString &sqlMapa, const QString &carregamentos, const QString &pedidos)
{
    // The routine name given here is "ImprimeMapaLayout5", not this function's own name.
    kv::gancho(kv::ExecutaMapaLayout5Hook, "ImprimeMapaLayout5")(sqlMapa, carregamentos, pedidos);
}

void ImprimeNotaFiscalBalcao(const QString &filtroNota, const QString &empresa)
{
    kv::gancho(kv::ImprimeNotaFiscalBalcaoHook, "ImprimeNotaFiscalBalcao")(filtroNota, empresa);
}

void ImprimeBoletosCarregamento(int carregamento, const QString &porta, bool pergunta)
{
    kv::gancho(kv::ImprimeBoletosCarregamentoHook, "ImprimeBoletosCarregamento")(carregamento, porta, pergunta);
}

// This is the global function that GanchosBoletosPedido.h declares; it forwards to the hook that
// header declares in kv, defined above with the others.
void ImprimeBoletosPedido(int pedido, const QString &porta, bool pergunta)
{
    kv::gancho(kv::ImprimeBoletosPedidoHook, "ImprimeBoletosPedido")(pedido, porta, pergunta);
}

void ImprimeRomaneioLayout1(const QString &filtroNotas, const QString &porta, bool resumo)
{
    kv::gancho(kv::ImprimeRomaneioLayout1Hook, "ImprimeRomaneioLayout1")(filtroNotas, porta, resumo);
}

void ImprimeRomaneioLayout2(const QString &filtroNotas, const QString &porta, bool resumo)
{
    kv::gancho(kv::ImprimeRomaneioLayout2Hook, "ImprimeRomaneioLayout2")(filtroNotas, porta, resumo);
}

void MapeiaCarregamento(const QString &carregamentos, const QString &pedidos)
{
    kv::gancho(kv::MapeiaCarregamentoHook, "MapeiaCarregamento")(carregamentos, pedidos);
}

void ImprimeEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo, kv::MemoBase *log)
{
    // The log pointer is passed through as given, null included.
    kv::gancho(kv::ImprimeEtiquetasHook, "ImprimeEtiquetas")(layout, itens, intervalo, log);
}
