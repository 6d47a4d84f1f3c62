#include "invoicing/issue/GravacaoOutrasNFs.h"

#include "core/Mensagem.h"
#include "core/NumeracaoNotaFiscal.h"
#include "core/QuantidadeLote.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Forms.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/records/DocumentoOrigem.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariantList>

#include <utility>
#include <vector>

namespace gravacaooutrasnfs {

using kv::Decimal;

const char *const kHistorico = "SAIDA DE OUTRAS NFES";
const char *const kHistoricoLote = "SAIDA DE MERCADORIA EM LANCAMENTO DE OUTRAS NFES";

int inteiro(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal dec(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

QString texto(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

void copia(TDataSet &destino, const char *campoDestino, const TDataSet &origem, const char *campoOrigem)
{
    destino.FieldByName(QString::fromLatin1(campoDestino))
        ->SetValue(origem.FieldByName(QString::fromLatin1(campoOrigem))->Value());
}

bool sim(const QString &flag)
{
    return flag.trimmed().toUpper() == QLatin1String("S");
}

// One item as the save moves its stock: product, packaging and the
// packaging's description, unit and multiplier, with its quantity.
struct ItemEstoque {
    int produto = 0;
    int embalagem = 0;
    QString descricao;
    QString unidade;
    Decimal multiplicador;
    Decimal quantidade;
    // The packaging columns of the item the batch rows copy.
    QVariant puvecod, puvedes, puveun, puvemult, uvenf;
};

ItemEstoque itemEstoque(const TDataSet &item)
{
    ItemEstoque i;
    i.produto = inteiro(item, "nfiprocod");
    i.embalagem = inteiro(item, "nfiuvecod");
    i.descricao = texto(item, "nfiuvedes");
    i.unidade = texto(item, "nfiuveun");
    i.multiplicador = dec(item, "nfiuvemult");
    i.quantidade = dec(item, "nfiqtde");
    for (const auto &[destino, campo] : {std::pair{&i.puvecod, "nfipuvecod"}, std::pair{&i.puvedes, "nfipuvedes"},
                                         std::pair{&i.puveun, "nfipuveun"}, std::pair{&i.puvemult, "nfipuvemult"},
                                         std::pair{&i.uvenf, "nfiuvenf"}}) {
        const TField *f = item.FindField(QString::fromLatin1(campo));
        *destino = f ? f->Value() : QVariant();
    }
    return i;
}

// The stock of an item moved by a signed quantity of its packagings (out
// when positive, back in when negative), with its pending stock when the
// operation keeps one.
void movimentaEstoque(const TDataSet &nf, const ItemEstoque &i, const Decimal &quantidade,
                      const DadosOperacao &operacao)
{
    if (quantidade.isZero())
        return;
    const bool sai = quantidade > Decimal();
    const QString historico = QString::fromLatin1(kHistorico);
    const QVariantList comuns{CodigoEmpresa,
                              i.produto,
                              i.embalagem,
                              i.descricao,
                              i.unidade,
                              i.multiplicador.toVariant(),
                              sai ? QStringLiteral("S") : QStringLiteral("E"),
                              operacao.status.trimmed(),
                              (sai ? quantidade : Decimal() - quantidade).toVariant(),
                              kv::TituloOutrasNFs(),
                              historico,
                              inteiro(nf, "nfcod"),
                              CodigoUsuario};
    ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as numeric),"
                              "cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),cast(:10 as "
                              "text),:11,:12,:13,:14,cast(:15 as text),:16);"),
               comuns + QVariantList{inteiro(nf, "nfparcod"), operacao.codigo, historico, inteiro(nf, "nfcod")});
    if (sim(operacao.estoquePendente))
        ExecutaSQL(QStringLiteral("select f_insert_estpendmv(:0,:1,:2,cast(:3 as text),cast(:4 as text),cast(:5 as "
                                  "numeric),cast(:6 as text),cast(:7 as text),cast(:8 as numeric),cast(:9 as text),"
                                  "cast(:10 as text),:11,:12,:13,:14,cast(:15 as text),:16);"),
                   comuns + QVariantList{inteiro(nf, "nfparcod"), operacao.codigo, historico, inteiro(nf, "nfcod")});
}

// The batch rows of an item made anew for its quantity: the rows it had
// give their units back (as their posting took them) and are removed; then,
// for a product kept in batches, the batches are given out earliest expiry
// first and their rows written and posted. A row records the packagings of
// the item when the batch's units make whole ones, otherwise the units
// themselves (multiplier 1), so that quantity times multiplier is always
// exactly what the batch gave.
void refazLotes(const TDataSet &nf, const ItemEstoque &i, const Decimal &quantidade, const DadosOperacao &operacao)
{
    const int empresa = CodigoEmpresa;
    const int codigo = inteiro(nf, "nfcod");
    const QString especie = operacao.status.trimmed();
    const QString titulo = kv::TituloOutrasNFs();
    const QString historico = QString::fromLatin1(kHistoricoLote);
    // The movements name the invoice's code, as its stock movements do.
    const QString lotes = QStringLiteral("select f_nf_lotes_movimenta(:0, cast(:1 as text), :2, :3, :4, :5, :6, :7, :8)");
    ExecutaSQL(lotes, QVariantList{codigo, QStringLiteral("E"), especie, titulo, historico, CodigoUsuario, i.produto,
                                   i.embalagem, codigo});
    ExecutaSQL(QStringLiteral("delete from nfilote where nfilotenfcod = :0 and nfiloteprocod = :1 and nfiloteuvecod = :2"),
               QVariantList{codigo, i.produto, i.embalagem});
    if (quantidade <= Decimal()
        || !sim(RetornaValor(QStringLiteral("select estusacontrolelote from est where estprocod =:0 and estempparcod =:1 "),
                             QVariantList{i.produto, empresa})
                    .toString()))
        return;
    const auto apontados = AbreConsulta(
        QStringLiteral("select faplotecod, faploteqtdeate from f_apontar_lote(:0,:1,cast(:2 as numeric(14,4))) where "
                       "faploteqtdeate>0"),
        QVariantList{empresa, i.produto, quantidade.multiply(i.multiplicador).toVariant()});
    for (; !apontados->Eof(); apontados->Next()) {
        const kv::QuantidadeLote lote = kv::QuantidadeLoteNaEmbalagem(dec(*apontados, "faploteqtdeate"), i.multiplicador);
        const Decimal &qtdeLote = lote.qtde;
        const Decimal &mult = lote.multiplicador;
        ExecutaSQL(QStringLiteral("insert into nfilote (nfilotecadusuparcod, nfilotenfempparcod, nfilotenfparcod, "
                                  "nfilotenfnum, nfilotenfserie, nfilotenfcod, nfiloteprocod, nfiloteuvecod, "
                                  "nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfilotelotecod, nfiloteqtde, "
                                  "nfilotepqtde, nfilotepuvecod, nfilotepuvedes, nfilotepuveun, nfilotepuvemult, "
                                  "nfiloteuvenf) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, cast(:10 as numeric), "
                                  ":11, cast(:12 as numeric), cast(:13 as numeric), :14, :15, :16, cast(:17 as "
                                  "numeric), :18)"),
                   QVariantList{CodigoUsuario, empresa, inteiro(nf, "nfparcod"), inteiro(nf, "nfnum"),
                                texto(nf, "nfserie"), codigo, i.produto, i.embalagem, i.descricao, i.unidade,
                                mult.toVariant(), inteiro(*apontados, "faplotecod"), qtdeLote.toVariant(),
                                qtdeLote.toVariant(), i.puvecod, i.puvedes, i.puveun, i.puvemult, i.uvenf});
    }
    ExecutaSQL(lotes, QVariantList{codigo, QStringLiteral("S"), especie, titulo, historico, CodigoUsuario, i.produto,
                                   i.embalagem, codigo});
}

} // namespace gravacaooutrasnfs

namespace kv {

QString TituloOutrasNFs()
{
    using namespace gravacaooutrasnfs;
    return QStringLiteral("SAÍDA DE OUTRAS NF's [v26.07.01.02]");
}

namespace {

// The company and the origin of a stored invoice: edited only in its own
// company, and only when this screen issued it.
QString motivoOrigemOutraNF(int nfcod)
{
    const QVariantList nf = RetornaValor(QStringLiteral(R"(select nfempparcod,
 coalesce(upper(trim(opnfnat)) = 'S' and upper(trim(coalesce(opnftopnfcod, ''))) not in ('DF','TF','CT','SE','ST'), false),
 exists (select 1 from estmv where estmvnfcod = nfcod and estmvrotina is distinct from :0)
 from nf left join opnf on opnfcod = nfopnfcod where nfcod = :1)"),
                                         QVariantList{TituloOutrasNFs(), nfcod})
                             .toList();
    if (nf.value(0).toInt() != CodigoEmpresa)
        return QStringLiteral("Essa nota é da empresa %1: só pode ser alterada nela.").arg(nf.value(0).toInt());
    if (!nf.value(1).toBool() || nf.value(2).toBool() || PedidoNotaFiscal(nfcod) > 0)
        return QStringLiteral("Essa nota não foi lançada nesta rotina: só pode ser alterada na rotina que a lançou.");
    return {};
}

// A code drawn for a new invoice, or a draft's, is no stored invoice yet.
bool guardada(int nfcod)
{
    return nfcod > 0 && ExisteRegistro(QStringLiteral("select nfcod from nf where nfcod = :0"), nfcod);
}

} // namespace

QString MotivoOutraNFNaoEditavel(int nfcod)
{
    if (!guardada(nfcod))
        return {};
    const QString motivo = MotivoNotaFiscalFechada(nfcod);
    return motivo.isEmpty() ? motivoOrigemOutraNF(nfcod) : motivo;
}

void TravaOutraNFEditavel(int nfcod)
{
    if (!guardada(nfcod))
        return;
    TravaNotaFiscalAberta(nfcod);
    const QString motivo = motivoOrigemOutraNF(nfcod);
    if (!motivo.isEmpty())
        throw Exception(motivo);
}

void ConfereCabecalhoOutraNF(TDataSource &cabecalho, const TDataSet &itens, TDataSet &nfe,
                             const DadosOperacao &operacao, const QString &modelo, const QString &frete)
{
    using namespace gravacaooutrasnfs;
    TDataSet &nf = *cabecalho.DataSet();
    nf.FieldByName(QStringLiteral("nfespecie"))->SetAsString(operacao.especie);
    if (inteiro(nf, "nfcod") <= 0 || inteiro(nf, "nfempparcod") <= 0)
        nf.FieldByName(QStringLiteral("nfempparcod"))->SetAsInteger(CodigoEmpresa);
    nf.FieldByName(QStringLiteral("nfmodelo"))->SetAsString(modelo.left(2));
    nf.FieldByName(QStringLiteral("nftipofrete"))->SetAsString(frete.left(1));
    if (inteiro(nf, "nfopnfcod") <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    if (!itens.Active() || itens.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    const QDate emissao = nf.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().date();
    const QDate saida = nf.FieldByName(QStringLiteral("nfdtsai"))->AsDateTime().date();
    const QDate hoje = DataHoraServidor().date();
    if (emissao.isValid() && saida.isValid() && saida < emissao)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao.isValid() && emissao > hoje)
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida.isValid() && saida > hoje)
        throw Exception(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    const qint64 dias = emissao.isValid() && saida.isValid() ? emissao.daysTo(saida) : 0;
    if (dias > 3 && dias < 11) {
        if (Mensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias a data de emissão. "
                                    "Deseja continuar?"),
                     16)
            != mrYes)
            throw EAbort();
    } else if (dias >= 11) {
        if (Mensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data de emissão! Deseja "
                                    "lançar mesmo assim?"),
                     16)
            != mrYes)
            throw EAbort();
    }
    nf.FieldByName(QStringLiteral("nftipoemissao"))->SetAsString(QStringLiteral("P"));
    VerificarCamposObrigatorios(&cabecalho);
    if (nfe.State() == dsInsert || nfe.State() == dsEdit)
        nfe.Post();
}

void NumeraOutraNF(TQuery &nf, int operacao)
{
    using namespace gravacaooutrasnfs;
    if (nf.State() != dsInsert && nf.State() != dsEdit)
        nf.Edit();
    if (inteiro(nf, "nfcod") < 1 || nf.State() == dsInsert)
        nf.FieldByName(QStringLiteral("nfcod"))
            ->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt());
    // The number is drawn inside the save's transaction (GravaOutraNF):
    // here only whether the operation has one to give. A stored invoice
    // keeps its own.
    if (inteiro(nf, "nfnum") >= 1 || TemNumeracaoNotaFiscal(CodigoEmpresa, operacao))
        return;
    throw Exception(QStringLiteral("Não foi encontrado um número de nota para a operação :") + QString::number(operacao));
}

namespace {

// Writes the header's number. It is no typed value: the header's checks,
// and their questions, ran at the post before the transaction and are not
// run again while the save holds its rows.
void poeNumero(TQuery &nf, int numero, const QString &serie)
{
    const auto checagens = std::exchange(nf.BeforePost, nullptr);
    try {
        nf.Edit();
        nf.FieldByName(QStringLiteral("nfnum"))->SetAsInteger(numero);
        nf.FieldByName(QStringLiteral("nfserie"))->SetAsString(serie);
        nf.Post();
    } catch (...) {
        nf.BeforePost = checagens;
        throw;
    }
    nf.BeforePost = checagens;
}

} // namespace

void GravaOutraNF(TQuery &nf, TQuery &nfi, TQuery &nfe, TQuery &nfilote, const DadosOperacao &operacao,
                  const QString &observacao, bool)
{
    using namespace gravacaooutrasnfs;
    const bool movimenta = OperacaoPostaEstoque(operacao);
    const int codigo = inteiro(nf, "nfcod");
    static int dono;
    TControleTransacao::IniciarTransacao(&dono);
    try {
        // A stored invoice is written only while the rule lets it, asked
        // under its row lock: another workstation may have transmitted or
        // cancelled it since it was loaded.
        TravaOutraNFEditavel(codigo);
        // What the invoice has moved so far, item by item, read under the
        // locks of the products' batches and stock rows: the net of its own
        // stock movements. (Its item rows do not tell: a draft written before
        // may have put items there that moved nothing.) The stock moves by
        // the difference between that and the items saved, whatever an
        // earlier failed attempt left in the cache.
        struct Guardado {
            ItemEstoque item;
            bool visto = false;
        };
        QMap<QPair<int, int>, Guardado> guardados;
        if (movimenta) {
            std::vector<int> produtos;
            for (nfi.First(); !nfi.Eof(); nfi.Next())
                produtos.push_back(inteiro(nfi, "nfiprocod"));
            for (auto q = AbreConsulta(QStringLiteral("select distinct nfiprocod from nfi where nfinfcod = :0"), codigo);
                 !q->Eof(); q->Next())
                produtos.push_back(q->Fields()[0]->AsInteger());
            kv::TravaEstoqueNumeracao(CodigoEmpresa, produtos, false);
            QStringList lista;
            for (int p : produtos)
                lista << QString::number(p);
            const auto q = AbreConsulta(
                QStringLiteral("select estmvprocod as nfiprocod, estmvuvecod as nfiuvecod, max(estmvuvedes) as "
                               "nfiuvedes, max(estmvuveun) as nfiuveun, max(estmvuvemult) as nfiuvemult, sum(case when "
                               "estmvnatcod = 'S' then estmvqtde else -estmvqtde end) as nfiqtde from estmv where "
                               "estmvempparcod = :0 and estmvprocod = any(cast(:1 as integer[])) and estmvdoccod = :2 "
                               "and estmvrotina = :3 and estmvhistorico = :4 group by estmvprocod, estmvuvecod"),
                QVariantList{CodigoEmpresa, QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'), codigo,
                             kv::TituloOutrasNFs(), QString::fromLatin1(kHistorico)});
            for (; !q->Eof(); q->Next()) {
                Guardado g{itemEstoque(*q), false};
                guardados.insert({g.item.produto, g.item.embalagem}, g);
            }
        }

        // A new invoice's number, after the locks above (the invoicing run's
        // order): a save that fails gives it back with its rollback, and
        // another workstation numbering in the same series waits for this
        // one to end.
        if (inteiro(nf, "nfnum") < 1) {
            const NumeroSerieNF numero = NumeraNotaFiscal(CodigoEmpresa, inteiro(nf, "nfopnfcod"),
                                                          TravaNumeracao::Nenhuma);
            poeNumero(nf, numero.numero, numero.serie);
        }
        nf.ApplyUpdates();
        ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod =:1"), QVariantList{observacao, codigo});

        if (nfe.State() != dsInsert && nfe.State() != dsEdit)
            nfe.Edit();
        copia(nfe, "nfenfempparcod", nf, "nfempparcod");
        copia(nfe, "nfecadusuparcod", nf, "nfcadusuparcod");
        copia(nfe, "nfenfnum", nf, "nfnum");
        copia(nfe, "nfenfserie", nf, "nfserie");
        copia(nfe, "nfenfparcod", nf, "nfparcod");
        nfe.FieldByName(QStringLiteral("nfenfcod"))->SetAsInteger(codigo);
        nfe.Post();

        int sequencia = 0;
        for (nfi.First(); !nfi.Eof(); nfi.Next()) {
            nfi.Edit();
            copia(nfi, "nfinfempparcod", nf, "nfempparcod");
            copia(nfi, "nfinfnum", nf, "nfnum");
            copia(nfi, "nfinfserie", nf, "nfserie");
            copia(nfi, "nfinfparcod", nf, "nfparcod");
            nfi.FieldByName(QStringLiteral("nfinfcod"))->SetAsInteger(codigo);
            nfi.FieldByName(QStringLiteral("nfiseq"))->SetAsInteger(++sequencia);
            nfi.Post();
            if (!movimenta)
                continue;
            const ItemEstoque item = itemEstoque(nfi);
            Decimal antes;
            const auto g = guardados.find({item.produto, item.embalagem});
            if (g != guardados.end()) {
                g->visto = true;
                antes = g->item.quantidade;
            }
            if (item.quantidade == antes)
                continue;
            movimentaEstoque(nf, item, item.quantidade - antes, operacao);
            refazLotes(nf, item, item.quantidade, operacao);
        }
        // Items removed by the edit bring their goods back.
        for (const Guardado &g : std::as_const(guardados))
            if (!g.visto && !g.item.quantidade.isZero()) {
                movimentaEstoque(nf, g.item, Decimal() - g.item.quantidade, operacao);
                refazLotes(nf, g.item, Decimal(), operacao);
            }
        nfe.ApplyUpdates();
        nfi.ApplyUpdates();
        nfilote.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (...) {
        // The rollback gives the number back; the header the save numbered
        // is given back without it by the screen's failed-save routine
        // (TelaDigitada), so the next attempt draws again.
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    }
    for (TQuery *q : {&nf, &nfi, &nfe, &nfilote})
        q->CommitUpdates();
}

} // namespace kv
