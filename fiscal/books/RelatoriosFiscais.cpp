/*
 * Keeps the table of fiscal reports that run from a period, finds a member by its form's class
 * name and runs it. RodaRelatorioFiscal builds a parameter text from the member's flags, the
 * session company and the current user's trade name. It then sends that text to the print manager
 * or to the Jasper runner, depending on the member's way. The exits relation does not use the
 * text: RodaRegistroSaida passes typed parameters to a viewer instead.
 */
#include "fiscal/books/RelatoriosFiscais.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRelatorioJasper.h"

namespace kv::fiscal {

const std::vector<MembroRelatorioFiscal> &MembrosRelatoriosFiscais()
{
    using V = ViaRelatorio;
    // Built once, on the first call, as a function-local static, so references from here and
    // pointers from MembroRelatorioFiscalDe stay valid until the program ends. Only the ICMS
    // apuration uses the print manager and carries P_TPDT. Only the inventory register leaves out
    // P_DTFIM.
    static const std::vector<MembroRelatorioFiscal> membros = {
        {QStringLiteral("TFormLFApICMS"), QStringLiteral("Registro de Apuração do ICMS"), QStringLiteral("&Gerar"),
         V::Gerenciador, QStringLiteral("APURACAO_ICMS"), true, true},
        {QStringLiteral("TFrmLFApVenCPF"), QStringLiteral("Apuração de Venda para CPF"), QStringLiteral("Imprimir"),
         V::Executor, QStringLiteral("th_fiscal_saidas_cpf"), false, true},
        {QStringLiteral("TFormLFCredOut"), QStringLiteral("Registro de Crédito Outorgado"), QStringLiteral("&Imprimir"),
         V::Executor, QStringLiteral("th_fiscal_icms_credito_outorg"), false, true},
        {QStringLiteral("TFormLFRegEnt"), QStringLiteral("Registro de Entradas"), QStringLiteral("Gerar"), V::Executor,
         QStringLiteral("th_fiscal_icms_registro_entrada"), false, true},
        {QStringLiteral("TFormLFRegInv"), QStringLiteral("Registro de Inventário"), QStringLiteral("&Imprimir"),
         V::Executor, QStringLiteral("th_fiscal_icms_registro_inventario"), false, false},
        {QStringLiteral("TFormLFRegSaiCPF"), QStringLiteral("Registro de Saídas"), QStringLiteral("Gerar"), V::Executor,
         QStringLiteral("th_fiscal_icms_saida_pfpj"), false, true},
        {QStringLiteral("TFormRelFiscalIcmsRegSaida"), QStringLiteral("Fiscal - Relação de Registros de Saída ICMS"),
         QStringLiteral("&Imprimir"), V::Visualizador, QStringLiteral("th_fiscal_icms_registro_saida"), false, true},
    };
    return membros;
}

// Linear search by exact, case-sensitive match on the form class name; gives null for a form that
// is not in the table.
const MembroRelatorioFiscal *MembroRelatorioFiscalDe(const QString &tela)
{
    for (const auto &m : MembrosRelatoriosFiscais())
        if (m.tela == tela)
            return &m;
    return nullptr;
}

QString ParametrosRelatorioFiscal(const MembroRelatorioFiscal &m, int empresa, const QString &fantasia,
                                  int tipoData, const QDate &inicio, const QDate &fim)
{
    // Every pair starts with a space. With company 3 and trade name LOJA this gives " P_EMP=3
    // P_USU=LOJA". The trade name goes in unquoted, so any space in it ends up inside the text.
    QString t = QStringLiteral(" P_EMP=%1 P_USU=%2").arg(empresa).arg(fantasia);
    if (m.comTipoData)
        t += QStringLiteral(" P_TPDT=%1").arg(tipoData);
    // Dates go as yyyy-MM-dd; an invalid QDate turns into an empty string, leaving " P_DTINI="
    // with no value. The inventory member, having both flags false, ends with this pair.
    t += QStringLiteral(" P_DTINI=") + inicio.toString(QStringLiteral("yyyy-MM-dd"));
    if (m.comFim)
        t += QStringLiteral(" P_DTFIM=") + fim.toString(QStringLiteral("yyyy-MM-dd"));
    return t;
}

QString FantasiaUsuarioAtual()
{
    return RetornaValor(QStringLiteral("select parfan from par where parcod = :0"), CodigoUsuario).toString();
}

void RodaRelatorioFiscal(const MembroRelatorioFiscal &m, int tipoData, const QDate &inicio, const QDate &fim)
{
    // The company comes from the session and the trade name is queried again on every run.
    const QString texto = ParametrosRelatorioFiscal(m, CodigoEmpresa, FantasiaUsuarioAtual(), tipoData, inicio, fim);
    // Only Gerenciador members go to the print manager, with relatorio as the operation code.
    // Every other way goes to the Jasper runner with the "VIS" and "N" arguments, and that
    // includes Visualizador.
    if (m.via == ViaRelatorio::Gerenciador)
        GerenciadorImpressao(m.relatorio, texto);
    else
        ExecutaRelatorioJasper(m.relatorio, texto, QStringLiteral("VIS"), QStringLiteral("N"));
}

// The form's 0-based indexes are shifted by one for P_TPDT and P_ORDEM, so "Dt.Saída" (index 1)
// becomes P_TPDT 2. P_ORIGEM is passed unshifted, with 0 meaning all. Both dates are sent as
// midnight datetimes, and the company goes as the typed text.
void RodaRegistroSaida(const EscolhasRegistroSaida &e)
{
    TRelatorioVisualizador r(QStringLiteral("th_fiscal_icms_registro_saida"));
    r.AdicionaParametroInteiro(QStringLiteral("P_TPDT"), e.tipoData + 1);
    r.AdicionaParametroData(QStringLiteral("P_DTDE"), e.inicio.startOfDay());
    r.AdicionaParametroData(QStringLiteral("P_DTATE"), e.fim.startOfDay());
    r.AdicionaParametro(QStringLiteral("P_EMP"), e.empresa);
    r.AdicionaParametroInteiro(QStringLiteral("P_ORIGEM"), e.origem);
    r.AdicionaParametroInteiro(QStringLiteral("P_ORDEM"), e.ordem + 1);
    // The output follows formato: 0 viewer, 1 PDF, 2 XLS.
    r.Executa(e.formato);
}

} // namespace kv::fiscal
