/*
 * Prints one sales order as plain text. ImprimePedidoVenda asks for a destination and reads the
 * first order that matches the print manager's condition, then that order's items. It opens a
 * kv::SaidaImpressao on the chosen printer or on Pedido.txt on the desktop and hands both queries
 * to ImpressaoPedido. ImpressaoPedido writes the header, one line per item and the order totals,
 * and repeats the header when its line counter passes kLimiteLinhas. CondicaoPedidoVenda rewrites
 * the condition's parameter names into the order query's columns before the condition is appended
 * to the SQL.
 */
#include "printing/EventosImpressaoPedido.h"

#include "core/CabecalhoEmpresa.h"
#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/CondicaoImpressao.h"
#include "printing/TextoImpressao.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Before an item, a counter past this starts a page (28 items a page after
// the header's 8).
constexpr int kLimiteLinhas = 35;

// Title and width of one printed column; the same width pads both the title and each item value
// beneath it.
struct Coluna {
    const char *titulo;
    int largura;
};

// Holds references to the output and the order query, so both must outlive it; m_linhas counts
// lines against kLimiteLinhas to decide page breaks.
class ImpressaoPedido
{
public:
    ImpressaoPedido(kv::SaidaImpressao &saida, TQuery &pedido, bool referencia)
        : m_saida(saida), m_pv(pedido), m_referencia(referencia)
    {
    }

    // Walks itens from First, so the cursor position before the call does not matter; the totals
    // come from the order query, not from the items.
    void Imprime(TQuery &itens)
    {
        m_linhas = 0;
        cabecalho();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            // Checked only before an item, so the totals always print after the last item whatever
            // the count.
            if (m_linhas > kLimiteLinhas) {
                // A file gets no page feed or blank line, only the repeated header.
                if (!m_saida.ParaArquivo()) {
                    m_saida.AvancaPagina();
                    m_saida.ImprimeLinha(QString());
                }
                m_linhas = 0;
                cabecalho();
            }
            item(itens);
            ++m_linhas;
        }
        m_saida.ImprimeLinha(Replica(u'-', 135));
        // 'Valor Total' is right-aligned in 100 columns and 'Valor Total Atendido' in the next 30.
        m_saida.ImprimeLinha(
            Alinha(QStringLiteral("Valor Total: ") + kv::FormataValor(campo(m_pv, "pvvltotal")->AsDecimal()), 100,
                   QStringLiteral("d"), false)
            + Alinha(QStringLiteral("Valor Total Atendido: ") + kv::FormataValor(campo(m_pv, "pvvltotalate")->AsDecimal()),
                     30, QStringLiteral("d"), false));
        m_saida.ImprimeLinha(Replica(u'-', 135));
    }

private:
    static TField *campo(TQuery &q, const char *nome) { return q.FieldByName(QString::fromLatin1(nome)); }
    QString pv(const char *nome) const { return campo(m_pv, nome)->AsString(); }
    static QString e(const QString &texto, int largura) { return Alinha(texto, largura, QStringLiteral("e"), false); }

    // Both layouts add up to 155 columns; the reference layout takes its 10 from the description
    // (45 instead of 55).
    std::vector<Coluna> colunas() const
    {
        if (m_referencia)
            return {{"Código", 10}, {"Ref.", 10},   {"Descrição", 45},  {"Unid.", 10},
                    {"Valor Unitário", 20}, {"Qtde", 15}, {"Qtde Ate.", 15}, {"Valor Total", 30}};
        return {{"Código", 10}, {"Descrição", 55}, {"Unid.", 10}, {"Valor Unitário", 20},
                {"Qtde", 15},   {"Qtde Ate.", 15}, {"Valor Total", 30}};
    }

    // Prints the order's fields and the column titles, then raises m_linhas by 8, the figure
    // kLimiteLinhas is set against.
    void cabecalho()
    {
        // The 35-wide title plus the 100-wide date line up with the 135-wide rules.
        m_saida.ImprimeLinha(e(QStringLiteral("Pedido de Venda"), 35)
                             + Alinha(kv::DataComCidade(DataHoraServidor(), false), 100, QStringLiteral("d"), false));
        m_saida.ImprimeLinha(Replica(u'-', 135));
        m_saida.ImprimeLinha(e(QStringLiteral("Pedido:   ") + pv("pvcod"), 80)
                             + e(QStringLiteral("Data de Lanc: ")
                                     + campo(m_pv, "pvcadhorario")->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                                 20));
        m_saida.ImprimeLinha(e(QStringLiteral("Vendedor: ") + pv("vendedor"), 80)
                             + e(QStringLiteral("Forma Pag.:   ") + pv("plpgcod") + u' ' + pv("plpgdes"), 20));
        m_saida.ImprimeLinha(e(QStringLiteral("Tipo Cob: ") + pv("tcdes"), 80)
                             + e(QStringLiteral("Operação:     ") + pv("opnfdes"), 20));
        m_saida.ImprimeLinha(e(QStringLiteral("Cliente:  ") + pv("parcod") + QStringLiteral(" - ") + pv("cliente"), 80)
                             + e(QStringLiteral("CNPJ/CPF:     ") + pv("parcnpjcpf"), 20));
        m_saida.ImprimeLinha(e(QStringLiteral("Fantasia: ") + pv("parfan"), 80)
                             + e(QStringLiteral("Inscr. Est.:  ") + pv("parierg"), 20));
        m_saida.ImprimeLinha(e(QStringLiteral("Localidade: ") + pv("cliloccod") + QStringLiteral("- ") + pv("locdes"), 80));
        m_saida.ImprimeLinha(e(QStringLiteral("Cidade: ") + pv("mundes") + QStringLiteral(" - ") + pv("munufsigla"), 80));
        m_saida.ImprimeLinha(e(QStringLiteral("Observação do Pedido: ") + pv("pvobsped"), 80));
        m_saida.ImprimeLinha(QString());
        QString titulos;
        for (const Coluna &c : colunas())
            titulos += e(QString::fromUtf8(c.titulo), c.largura);
        m_saida.ImprimeLinha(titulos);
        m_saida.ImprimeLinha(Replica(u'-', 135));
        m_linhas += 8;
    }

    // Takes widths from colunas() by index i in the same order as the titles, so a column added
    // there needs its value added here at the same position; the reference value is read only in
    // the reference layout.
    void item(TQuery &it)
    {
        const auto texto = [&it](const char *nome) { return campo(it, nome)->AsString(); };
        const std::vector<Coluna> c = colunas();
        std::size_t i = 0;
        QString linha = e(texto("procod"), c[i++].largura);
        if (m_referencia)
            linha += e(texto("proref"), c[i++].largura);
        // The product description and the sold unit's description share one column.
        linha += e(texto("prodes") + u' ' + texto("pviuvedes"), c[i++].largura);
        linha += e(texto("pviuveun"), c[i++].largura);
        linha += e(kv::FormataValor(campo(it, "pvivlven")->AsDecimal()), c[i++].largura);
        linha += e(campo(it, "pviqtde")->DisplayText(), c[i++].largura);
        linha += e(campo(it, "pviqtdeate")->DisplayText(), c[i++].largura);
        linha += e(kv::FormataValor(campo(it, "pvivltotal")->AsDecimal()), c[i++].largura);
        m_saida.ImprimeLinha(linha);
    }

    kv::SaidaImpressao &m_saida;
    TQuery &m_pv;
    bool m_referencia;
    int m_linhas = 0;
};

} // namespace

namespace kv {

// TrocaParametro renames P_PVCOD and P_EMP, and the pattern removes each lowercase 'and P_USU = n'
// or 'and P_USU in (...)' term, leaving one space. For example, ' and P_PVCOD = 5 and P_USU = 2'
// keeps only the renamed order term.
QString CondicaoPedidoVenda(const QString &condicao)
{
    static const QRegularExpression usuario(
        QStringLiteral(R"(\s*and\s+P_USU\s*(=\s*-?\d+|in\s*\([\d,\s-]*\))\s*)"));
    QString texto = TrocaParametro(condicao, QStringLiteral("P_PVCOD"), QStringLiteral("pvcod"));
    texto.replace(usuario, QStringLiteral(" "));
    return TrocaParametro(texto, QStringLiteral("P_EMP"), QStringLiteral("pvempparcod"));
}

} // namespace kv

// Returns without printing when the choice is not a list or when no order matches.
void ImprimePedidoVenda(const QString &layout, const QString &condicao)
{
    const QVariant escolha = EscolheImpressora(QString(), QString());
    if (escolha.typeId() != QMetaType::QVariantList)
        return;
    // The first element of the chosen list is the destination handed to kv::SaidaImpressao.
    const QString destino = escolha.toList().value(0).toString();
    // The condition holds only whole numbers: the print manager refuses any
    // other value before a text print runs.
    auto pedido = AbreConsulta(
        QStringLiteral(
            R"(select pv.*, rca.pardes as vendedor, tc.*, plpg.*, par.parcod, par.pardes as cliente, par.parcnpjcpf, par.parfan, par.parierg, cliloccod, locdes, mundes, munufsigla, opnfcod, opnfdes from pv join opnf on opnfcod = pvopnfcod join par on par.parcod = pvcliparcod join cli on cliparcod = pvcliparcod left join mun on muncod = climuncodent left join loc on loccod = cliloccod left join tc on tccod = pvtccod left join plpg on plpgcod = pvplpgcod left join par rca on rca.parcod = pvrcaparcod where 1 = 1 )")
            + kv::CondicaoPedidoVenda(condicao) + QStringLiteral(" and pvempparcod = :0"),
        CodigoEmpresa);
    // Only the first row is used: its pvcod and company select the items below. The appended
    // company term binds CodigoEmpresa, so orders of other companies never match.
    if (pedido->IsEmpty())
        return;
    auto itens = AbreConsulta(
        QStringLiteral("select * from pvi join pro on procod = pviprocod where  pvipvcod = :0 and pvipvempparcod = :1"),
        QVariantList{pedido->FieldByName(QStringLiteral("pvcod"))->AsInteger(),
                     pedido->FieldByName(QStringLiteral("pvempparcod"))->AsInteger()});
    // kv::SaidaImpressao gets both the destination and this path; ParaArquivo() later reports
    // whether the file was used.
    const QString arquivo = QDir(PastaDesktop()).filePath(QStringLiteral("Pedido.txt"));
    kv::SaidaImpressao saida(destino, arquivo);
    saida.Abre();
    // Set-up bytes go out after Abre and before the first printed line.
    kv::EnviaConfiguracao(saida, {QByteArray("\x1bx\x00", 3), QByteArray("\x1bM"), QByteArray("\x1b\x0f"),
                                  QByteArray("\x1b\x32"), QByteArray("\x1bO"), QByteArray("\x1b+B")});
    ImpressaoPedido(saida, *pedido, layout == QLatin1String("lay0002")).Imprime(*itens);
    // Closed before the message so the file is complete when it is opened.
    saida.Fecha();
    if (saida.ParaArquivo()) {
        // The user chose a file, not a printer: where it went is said.
        Mensagem(QStringLiteral("O pedido foi gravado no arquivo \"%1\".").arg(QDir::toNativeSeparators(arquivo)), 8);
        kv::AbreArquivo(arquivo);
    }
}
