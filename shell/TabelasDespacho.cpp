/*
 * Two fixed tables map lower-case routine keys to what they open. Orvane rows only name a screen
 * class. Ulverin rows also carry an action: show a screen, run a classic-menu item, or open the
 * goals screen in a configuration chosen by the key. Each opener lower-cases its argument and
 * scans its table linearly, and the key lists and TelaDaRotinaExtra read the same tables.
 */
#include "shell/TabelasDespacho.h"

#include "core/Sessao.h"
#include "shell/MenuClassico.h"
#include "shell/RegistroTelas.h"

#include <QStringList>
#include <QVariantList>

#include <iterator>

namespace {

// Keys must be stored lower case: the lookup lower-cases its input, so a capital in a stored key
// never matches.
struct LinhaOrvane {
    const char *chave;
    const char *tela;
};

const LinhaOrvane kTabelaOrvane[] = {
    {"formpp", "TFormPlpg"},
    {"formtipoforn", "TFormTipoForn"},
    {"formconsultaprecoproduto", "TFormConsultaPrecoProduto"},
    {"formlistaprecoproduto", "TFormListaPrecoProduto"},
    {"formservicodeportaria", "TFormServicoDePortaria"},
    {"formrelcorteproduto", "TFormRelCorteProduto"},
    {"formrelentrsaiproduto", "TFormRelEntrSaiProduto"},
    {"formreldemfluxocaixa", "TFormRelDemFluxoCaixa"},
    {"formrelmovproduto", "TFormRelMovProduto"},
    {"formrelapuracaoicmsanalitico", "TFormRelApuracaoICMSAnalitico"},
    {"formrelapuracaoipi", "TFormRelApuracaoIPI"},
    {"formrelclientesemvenda", "TFormRelClienteSemVenda"},
    {"formrelevolprvenda", "TFormRelEvolPrVenda"},
    {"formrelprodutosemvenda", "TFormRelProdutoSemVenda"},
    {"formrelcrecebabertocob", "TFormRelCRecebAbertoCob"},
    {"formrelvalorestoque", "TFormRelValorEstoque"},
    {"formrelmapavenda", "TFormRelMapaVenda"},
    {"formrelcontrolearmaz", "TFormRelControleArmaz"},
    {"formrelgiroestoque", "TFormRelGiroEstoque"},
    {"formrelsaldoprodarmaz", "TFormRelSaldoProdArmaz"},
    {"formrelrca", "TFormRelRCA"},
    {"formrelmapavendafilial", "TFormRelMapaVendaFilial"},
    {"formrelrelacaoperdas", "TFormRelRelacaoPerdas"},
    {"formrelconsumomateriaprima", "TFormRelConsumoMateriaPrima"},
    {"formrelcadastroproduto", "TFormRelCadastroProduto"},
    {"formrellistavendaendereco", "TFormRelListaVendaEndereco"},
    {"formrellistaclientecomodato", "TFormRelListaClienteComodato"},
    {"formunidade", "TFormUnidade"},
};

// Tela shows alvo as a screen class, and Item runs the classic-menu item named alvo. Meta ignores
// alvo and leaves the choice to abreMetaDaRotina.
enum class AcaoUlverin { Tela, Item, Meta };

struct LinhaUlverin {
    const char *chave;
    AcaoUlverin acao;
    const char *alvo;  // screen class, or item name
};

// Each Meta key needs its own branch in abreMetaDaRotina; a Meta key without one would still
// return true while opening nothing.
const LinhaUlverin kTabelaUlverin[] = {
    {"formportariaocorr", AcaoUlverin::Tela, "TFormPortariaOcorr"},
    {"formtransf", AcaoUlverin::Tela, "TFormTransfCaixa"},
    {"formtransestoque", AcaoUlverin::Item, "transfernciaentreFiliais1"},
    {"formproduto", AcaoUlverin::Tela, "TFormProduto"},
    {"formprodutouve", AcaoUlverin::Tela, "TFormProdutoUVE"},
    {"formprodutofpe", AcaoUlverin::Tela, "TFormProdutoFPE"},
    {"formconfconta", AcaoUlverin::Tela, "TFormConfConta"},
    {"formmetarcadistri", AcaoUlverin::Meta, nullptr},
    {"formcomplicms", AcaoUlverin::Tela, "TFormComplICMS"},
    {"formmetaemprca", AcaoUlverin::Meta, nullptr},
    {"formmetarcacat", AcaoUlverin::Meta, nullptr},
    {"formmanvolumepedido", AcaoUlverin::Tela, "TFormManVolumePedido"},
    {"formprecificacaolivro", AcaoUlverin::Tela, "TFormPrecificacaoLivro"},
    {"formtransppedido", AcaoUlverin::Tela, "TFormTranspPedido"},
};

// The goal configurations of the three goals rows.
void abreMetaDaRotina(const QByteArray &chave)
{
    // Compared with the already lowered key. For formmetaemprca in company 10 the filter is " and
    // empparcod  = 10", double space included, exactly as the dispatch test expects it.
    if (chave == "formmetarcadistri")
        AbreFormMeta(1, 11, true, QString());
    else if (chave == "formmetaemprca")
        AbreFormMeta(3, 1, false, QStringLiteral(" and empparcod  = ") + QString::number(CodigoEmpresa));
    else if (chave == "formmetarcacat")
        AbreFormMeta(1, 6, true, QString());
}

} // namespace

bool AbrirRotinaOrvane(const QString &rotina)
{
    // Lower-cased and turned to UTF-8 bytes to compare with the char literals, so FormUnidade
    // becomes formunidade and matches.
    const QByteArray chave = rotina.toLower().toUtf8();
    for (const LinhaOrvane &linha : kTabelaOrvane) {
        if (chave == linha.chave) {
            // True is returned whatever MostraTela does with the class.
            kv::MostraTela(QString::fromUtf8(linha.tela));
            return true;
        }
    }
    return false;
}

bool AbrirRotinaUlverin(const QString &rotina)
{
    const QByteArray chave = rotina.toLower().toUtf8();
    for (const LinhaUlverin &linha : kTabelaUlverin) {
        if (chave != linha.chave)
            continue;
        switch (linha.acao) {
        case AcaoUlverin::Tela:
            kv::MostraTela(QString::fromUtf8(linha.alvo));
            break;
        case AcaoUlverin::Item:
            kv::ExecutaItemMenuClassico(QString::fromUtf8(linha.alvo));
            break;
        case AcaoUlverin::Meta:
            abreMetaDaRotina(chave);
            break;
        }
        // Every matched row counts as opened, whatever its action.
        return true;
    }
    return false;
}

void AbreFormMeta(quint8 tipoGrupo, quint8 tipoItem, bool grupoVisivel, const QString &filtro)
{
    // The quint8 values go in as int, so the mode list is [int, int, bool, QString].
    kv::MostraTela(QStringLiteral("TFormMeta"), QVariantList{int(tipoGrupo), int(tipoItem), grupoVisivel, filtro});
}

namespace kv {

// In table order, duplicates included.
QStringList ChavesOrvane()
{
    QStringList chaves;
    for (const LinhaOrvane &linha : kTabelaOrvane)
        chaves << QString::fromUtf8(linha.chave);
    return chaves;
}

QStringList ChavesUlverin()
{
    QStringList chaves;
    for (const LinhaUlverin &linha : kTabelaUlverin)
        chaves << QString::fromUtf8(linha.chave);
    return chaves;
}

// Orvane is searched first, so a key in both tables resolves to its Orvane screen. The result is
// empty for Item and Meta rows and for unknown keys alike, so an empty result does not tell them
// apart.
QString TelaDaRotinaExtra(const QString &rotina)
{
    const QByteArray chave = rotina.toLower().toUtf8();
    for (const LinhaOrvane &linha : kTabelaOrvane)
        if (chave == linha.chave)
            return QString::fromUtf8(linha.tela);
    for (const LinhaUlverin &linha : kTabelaUlverin)
        if (chave == linha.chave)
            return linha.acao == AcaoUlverin::Tela ? QString::fromUtf8(linha.alvo) : QString();
    return QString();
}

} // namespace kv
