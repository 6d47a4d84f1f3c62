#include "printing/ImpressaoNotaFiscal.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/RegistroImpressao.h"


#include <utility>

namespace kv {

namespace {

// The routine a layout code prints with, by the dispatcher's table: the
// registered code and the routine's name; code 0 for codes without routine.
struct RotinaLayout {
    int registro = 0;
    QString nome;
};

RotinaLayout rotinaDoLayout(int codigo)
{
    switch (codigo) {
    case 2: case 3: case 4: case 5: case 7: case 13: case 16: case 18: case 19: case 20: case 21: case 22:
    case 23: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 34:
    case 37: case 38: case 40:
        return {codigo, QStringLiteral("ImprimeNFLayout%1").arg(codigo)};
    case 15: case 43:
        return {15, QStringLiteral("ImprimeNFLayout15")};
    case 35: case 36:
        return {35, QStringLiteral("ImprimeNFLayout35")};
    case 39:
        return {39, QStringLiteral("TDMMapa.RvSystemNF")};
    case 41:
        return {41, QStringLiteral("TDMMapa.RvSystemNFLayout41")};
    case 42:
        return {42, QStringLiteral("TDMMapa.RvSystemNFLayout42")};
    default:
        return {};
    }
}

void chamaLayout(int codigo, const QString &sql, const QString &nota, const QString &impressora,
                 bool perguntaNovamente)
{
    const RotinaLayout rotina = rotinaDoLayout(codigo);
    if (rotina.registro == 0)
        return;
    const LayoutNotaFiscal layout = LayoutNota(rotina.registro);
    if (!layout)
        throw Exception(RotinaIndisponivel(rotina.nome));
    layout(sql, nota, impressora, perguntaNovamente);
}

} // namespace

void MarcaNotasImpressas(const QString &sql, const QString &nota)
{
    MarcaNotasImpressas(*AbreConsulta(sql), nota);
}

ChaveNF ChaveNotaImpressao(const TDataSet &notas)
{
    return {notas.FieldByName(QStringLiteral("nfempparcod"))->AsInteger(),
            notas.FieldByName(QStringLiteral("nfparcod"))->AsInteger(),
            notas.FieldByName(QStringLiteral("nfnum"))->AsInteger(),
            notas.FieldByName(QStringLiteral("nfserie"))->AsString()};
}

void RegistroNotasImpressas::Marca(const ChaveNF &nota)
{
    try {
        MarcaNotaImpressa(nota.empresa, nota.parceiro, nota.numero, nota.serie, m_nota);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        m_falhas << QStringLiteral("Nota %1, série %2: %3").arg(nota.numero).arg(nota.serie, e.Message());
    }
}

void RegistroNotasImpressas::Conclui()
{
    if (!m_falhas.isEmpty())
        throw Exception(QStringLiteral("A impressão não pôde ser registrada nestas notas fiscais:\n")
                        + std::exchange(m_falhas, {}).join(u'\n'));
}

void MarcaNotasImpressas(TDataSet &notas, const QString &nota)
{
    RegistroNotasImpressas registro(nota);
    for (notas.First(); !notas.Eof(); notas.Next())
        registro.Marca(ChaveNotaImpressao(notas));
    registro.Conclui();
}

void DespachaNotaFiscal(const QString &empresa, const QString &condicao1, const QString &condicaoItem,
                        const QString &condicao2, const QString &condicao3, QChar natureza,
                        const QString &impressora, const QString &nota, const QString &filtroImpressas,
                        const QString &statusCarregamento, bool perguntaNovamente, bool imprimeRascunhos)
{
    const QString selecao = SelecaoNotasImpressao(empresa, condicao1, condicaoItem, condicao2, condicao3, natureza,
                                                  filtroImpressas, statusCarregamento);
    const bool restricaoG =
        RetornaValor(QStringLiteral("select conf_ImprimeNotaG from conf where confempparcod=:0"), empresa.toInt())
            .toString()
        == QLatin1String("N");
    auto layouts = AbreConsulta(
        QStringLiteral("Select Distinct eollaycod,(Select elimp from el where elempparcod=eolempparcod and "
                       "ellaycod=eollaycod) as eolimp, (Select elserie from el where elempparcod=eolempparcod and "
                       "ellaycod=eollaycod) as elserie, (Select opnfnat from opnf where opnfcod=eolopnfcod) as elopnf ")
        + selecao + QStringLiteral(" Order by eollaycod"));
    if (layouts->IsEmpty()) {
        Mensagem(QStringLiteral("Não existe nada a ser impresso."), 8);
        return;
    }
    const bool escolhe = impressora == QLatin1String("Escolhe");
    bool primeiro = true;
    for (; !layouts->Eof(); layouts->Next(), primeiro = false) {
        const int codigo = layouts->FieldByName(QStringLiteral("eollaycod"))->AsInteger();
        const bool saidaG = layouts->FieldByName(QStringLiteral("elopnf"))->AsString().trimmed().toUpper()
                            == QLatin1String("S");
        const bool serieG = layouts->FieldByName(QStringLiteral("elserie"))->AsString().toUpper()
                            == QLatin1String("G");
        bool pergunta = false;
        QString destino = impressora;
        if (restricaoG && serieG && saidaG)
            pergunta = escolhe;
        else if (impressora.isEmpty())
            destino = layouts->FieldByName(QStringLiteral("eolimp"))->AsString();
        else
            pergunta = (!primeiro && perguntaNovamente) || escolhe;
        if (pergunta) {
            const QVariant escolha =
                EscolheImpressora(QString(), QStringLiteral("Prepare a impressora com o Layout : %1").arg(codigo));
            if (escolha.isNull())
                continue;
            destino = escolha.toList().value(0).toString();
        }

        const QString sql =
            QStringLiteral("Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,nfdsai,"
                           "nfbcicms,nfvicms,nfbcicmssub,nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvc,nfpesol,nfpesob,"
                           "nfpvcarcod,nfsta,eollaycod,nfobs,nfvodesc,nfdevnum,nfdevserie,nf_qtde_cestas,opnftopnfcod,"
                           "nfveicod,nfmotcod,nftranspcod,nf_tipo_venda,nfrcaparcod,nftf,nfhsai,nfppcod,nf_cnpjcpf_ecf, "
                           "case when nfnumvol is null or nfnumvol=0 then case when nfvol is null or nfvol=0 then 1 "
                           "else round(nfvol,0) end else round(nfnumvol,0) end  as nfvol ")
            + selecao + QStringLiteral(" and eollaycod = %1 Order by nfnum,nfpvcarcod").arg(codigo);

        if (codigo == 6) {
            if (restricaoG && saidaG) {
                // Recorded once the draft, when there is one, came out.
                if (imprimeRascunhos)
                    ImprimeRascunho(sql, destino, true, false, false);
                MarcaNotasImpressas(sql, nota);
            } else {
                ImprimeRascunho(sql, destino, true, false, false);
            }
        } else {
            chamaLayout(codigo, sql, nota, destino, perguntaNovamente);
            if (codigo == 41 || codigo == 42)
                MarcaNotasImpressas(sql, nota);
        }
    }
}

} // namespace kv
