#pragma once
// The printing routines that screens of every subsystem call while the
// printing and report subsystems sit above them: each routine here runs the
// implementation the program registered at start. Until one is registered
// the routine raises that it is not available in this version; no caller
// fakes a result.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TDataSet;
namespace kv {
class MemoBase;
}

// One code of a label print (matched against the `procod` column of the
// layout's view, as text) and its number of labels.
struct TZebraItem {
    QString Codigo;
    int Copias = 1;
};

namespace kv {

// The caller's datasets a report file reads, each under the name of the
// data connection that the file's bands name ("QueryRelacao").
using ConexoesRave = std::vector<std::pair<QString, TDataSet *>>;

class SaidaImpressao;

// The message of a routine that has no implementation in this version.
QString RotinaIndisponivel(const QString &rotina);
// Raises that message.
[[noreturn]] void RecusaRotinaIndisponivel(const char *rotina);

// The registered implementation, to be called; raises that the routine is
// not available while none is registered.
template <typename Hook>
const Hook &gancho(const Hook &hook, const char *rotina)
{
    if (!hook)
        RecusaRotinaIndisponivel(rotina);
    return hook;
}

// Registered by the report runner.
extern std::function<void(const QString &relatorio, const QString &parametros, const QString &formato,
                          const QString &flag)>
    ExecutaRelatorioJasperHook;
// Registered by the printing services: the Rave report run and the
// printer-type dialog.
extern std::function<void(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                          const ConexoesRave &conexoes)>
    ExecutaRaveHook;
extern std::function<QString()> EscolheTipoImpressoraHook;
// Registered by the print manager's subsystem.
extern std::function<void(const QString &empresa, const QString &condicaoNota, const QString &condicaoItem,
                          const QString &condicaoNumero, const QString &condicaoSerie, QChar natureza,
                          const QString &impressora, const QString &motivo, const QString &filtroImpressas,
                          const QString &statusCarregamento, bool flagLayout, bool flagRascunho)>
    ImprimeNotaFiscalHook;
extern std::function<void(const QString &sql, const QString &impressora, bool anuncia, bool viaAutorizacao,
                          bool quintoFlag)>
    ImprimeRascunhoHook;
// Registered by the printing services.
extern std::function<void(SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                          const QString &colunaMarca, int tipo)>
    ImprimeDuplicatasMarcadasHook;
extern std::function<void(SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                          const QString &colunaMarca, int tipo)>
    ImprimeNotasPromissoriasMarcadasHook;
extern std::function<void(SaidaImpressao &saida, TDataSet *dados, const QString &colunaMarca, int banco)>
    ImprimeBoletosBancoMarcadosHook;
// Registered by the print manager's subsystem: the text picking map.
extern std::function<void(int empresa, int carregamento, const QString &pedidos, const QString &porta,
                          bool mensagens)>
    ImprimeMapaSeparacaoHook;
// Registered with the map data module: its product summary of a loading
// (layout 5) over the statement given, to the preview.
extern std::function<void(const QString &sqlMapa, const QString &carregamentos, const QString &pedidos)>
    ExecutaMapaLayout5Hook;
// Registered by the invoice print layouts: the counter sale's invoice print.
extern std::function<void(const QString &filtroNota, const QString &empresa)> ImprimeNotaFiscalBalcaoHook;
// Registered by the loading papers: the text boletos of a loading.
extern std::function<void(int carregamento, const QString &porta, bool pergunta)> ImprimeBoletosCarregamentoHook;
// Registered by the loading papers: the two delivery-list text layouts.
extern std::function<void(const QString &filtroNotas, const QString &porta, bool resumo)>
    ImprimeRomaneioLayout1Hook;
extern std::function<void(const QString &filtroNotas, const QString &porta, bool resumo)>
    ImprimeRomaneioLayout2Hook;
// Registered by the loading papers: the map of a loading printed again in
// the company's layout, the loading and its orders marked as mapped.
extern std::function<void(const QString &carregamentos, const QString &pedidos)> MapeiaCarregamentoHook;
extern std::function<void(int layout, const QList<TZebraItem> &itens, int intervalo, kv::MemoBase *log)>
    ImprimeEtiquetasHook;
// Registered by the label screens: the label sheet layout register, shown
// modally by the screens that print on label sheets (the "+" beside their
// layout).
extern std::function<void()> CadastroFolhaEtiquetasHook;

} // namespace kv

// Runs the local report viewer for the report with the parameter text, the
// format ("VIS", "PDF", "XLS", "TXT", "CSV", "HTML", "DOCX", "IMPR") and the
// flag.
void ExecutaRelatorioJasper(const QString &relatorio, const QString &parametros, const QString &formato,
                            const QString &flag);
// Runs the report file of that name with the named parameters; a screen
// whose relation is the report's data passes it under its connection name.
void ExecutaRave(const QString &arquivo, const QStringList &nomes, const QStringList &valores,
                 const kv::ConexoesRave &conexoes = {});
// The printer-type dialog: "MATRICIAL", "JATO", or "" when closed.
QString EscolheTipoImpressora();
// The invoice print dispatcher: company, the conditions on the invoice and
// its items, the operation's nature, the printer ("<Arquivo>", a port,
// "<Impressora>", "" or "Escolhe"), the reprint reason, the printed filter,
// the loading status left out, and the two flags of the layouts.
void ImprimeNotaFiscal(const QString &empresa, const QString &condicaoNota, const QString &condicaoItem,
                       const QString &condicaoNumero, const QString &condicaoSerie, QChar natureza,
                       const QString &impressora, const QString &motivo, const QString &filtroImpressas,
                       const QString &statusCarregamento, bool flagLayout, bool flagRascunho);
// The draft print of the invoices of the statement, in the company's draft
// layout.
void ImprimeRascunho(const QString &sql, const QString &impressora, bool anuncia, bool viaAutorizacao,
                     bool quintoFlag);
// Trade bills and promissory notes of the rows whose mark column holds "X"
// (every row when no column is named), into an open text output.
void ImprimeDuplicatasMarcadas(kv::SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                               const QString &colunaMarca, int tipo);
void ImprimeNotasPromissoriasMarcadas(kv::SaidaImpressao &saida, const QString &impressora, TDataSet *dados,
                                      const QString &colunaMarca, int tipo);
// The text boletos of the rows whose mark column holds "X" and whose bank
// is `banco` (every row, each in its own bank's layout, when no column is
// named), into an open text output.
void ImprimeBoletosBancoMarcados(kv::SaidaImpressao &saida, TDataSet *dados, const QString &colunaMarca, int banco);
// The picking map in the default text layout: the company and code of the
// loading (0 for the orders listed, "(1,2)"), to the port or "<Arquivo>",
// with or without the layout's own messages.
void ImprimeMapaSeparacao(int empresa, int carregamento, const QString &pedidos, const QString &porta,
                          bool mensagens);
// The map data module's product summary of layout 5: its statement and the
// loadings and orders it names, previewed.
void ExecutaMapaLayout5(const QString &sqlMapa, const QString &carregamentos, const QString &pedidos);
// The invoices of the filter ("nfnum = 12 and nfserie = '1' and ...") through
// the invoice print dispatcher, the printer chosen first when the company
// asks for it; errors reach the caller.
void ImprimeNotaFiscalBalcao(const QString &filtroNota, const QString &empresa);
// The text boletos of the open boleto instalments of the loading's invoices
// (loading 0: those invoiced outside a loading), bank by bank; without the
// question it neither asks for the layout nor says that nothing was found.
void ImprimeBoletosCarregamento(int carregamento, const QString &porta, bool pergunta);
// The delivery lists of the loadings of the invoice condition, which ends
// in " and " ("nfpvcarcod in (1,2) and "), to the port or "<Arquivo>": the
// company's first layout (setting '1') and its default one.
void ImprimeRomaneioLayout1(const QString &filtroNotas, const QString &porta, bool resumo);
void ImprimeRomaneioLayout2(const QString &filtroNotas, const QString &porta, bool resumo);
// The map of the loading (or, with no loading, of the orders "(7,9)") in
// the company's map layout, and the loading and its open orders marked as
// mapped; the routine reports its own failure.
void MapeiaCarregamento(const QString &carregamentos, const QString &pedidos);
// The labels of the codes in a thermal label layout (the label data
// module's print): its progress goes into the log, which it clears first;
// the interval is in milliseconds.
void ImprimeEtiquetas(int layout, const QList<TZebraItem> &itens, int intervalo, kv::MemoBase *log);
