/*
 * Edits one quantity-discount policy and its quantity ranges, both held as cached updates over
 * single-policy queries. Scrolling the policy query reopens its ranges. The new-record, pre-post
 * and delete handlers fill defaults, check the policy and stamp it. Gravar and AtivarDesativar
 * post the policy and then write the policy and its ranges in one transaction, under an advisory
 * lock keyed by the product. Deleting a policy, or altering a stored one, re-checks under the
 * row's lock that no order outside status 'EX' uses it. The range entry checks run on typed text
 * before LancaIntervalo stores a range.
 */
#include "sales/pricing/TDMDescQtde.h"

#include "core/CamposCodigo.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace {

// Field names are plain ASCII, so Latin-1 conversion is enough.
TField *campoDQ(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// The columns the update object writes to `descqtde`, split on commas in the constructor; `dqcod`
// alone is the key.
const char *const colunasPolitica =
    "dqcod,dqdescricao,dqsta,dqtipo,dqfv,dqdtini,dqdtfim,dqprocod,dquvecod,dqempparcod,dqloccod,dqplpgcod,"
    "dqpraccod,dqlpcod,dqatepzmedio,dqcadusuparcod,dqcadhorario,dqaltusuparcod,dqalthorario";

} // namespace

TDMDescQtde::TDMDescQtde(QObject *dono) : QObject(dono)
{
    // A screen may hold one module of its own beside another's.
    setObjectName(QString());

    kv::PreparaConsultaCache(QDescQtde, UsDescQtde, DsDescQtde, "QDescQtde",
                             QStringLiteral("select * from descqtde where dqcod=:0 "));
    // One row per policy field: name, type, size (0 where the type has no length), label, and
    // whether the field is required.
    struct Campo {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    };
    static const Campo campos[] = {
        {"dqcod", ftInteger, 0, "Código", false},
        {"dqdescricao", ftString, 254, "Descrição", true},
        {"dqsta", ftFixedChar, 1, "Status", true},
        {"dqtipo", ftFixedChar, 1, "Tipo", true},
        {"dqfv", ftFixedChar, 1, "Disp. FV", true},
        {"dqdtini", ftDate, 0, "Dt. Ini", true},
        {"dqdtfim", ftDate, 0, "Dt. Fim", true},
        {"dqprocod", ftInteger, 0, "Produto", true},
        {"dquvecod", ftInteger, 0, "Embalagem", true},
        {"dqempparcod", ftInteger, 0, "Empresa", false},
        {"dqloccod", ftInteger, 0, "Localidade", false},
        {"dqplpgcod", ftInteger, 0, "Plano de Pag.", false},
        {"dqpraccod", ftInteger, 0, "Praça", false},
        {"dqlpcod", ftInteger, 0, "Livro de Preços", false},
        {"dqatepzmedio", ftInteger, 0, "Prazo Médio", false},
        {"dqcadusuparcod", ftInteger, 0, "dqcadusuparcod", false},
        {"dqcadhorario", ftDateTime, 0, "dqcadhorario", false},
        {"dqaltusuparcod", ftInteger, 0, "dqaltusuparcod", false},
        {"dqalthorario", ftDateTime, 0, "dqalthorario", false},
    };
    for (const Campo &c : campos)
        kv::CampoCadastro(QDescQtde, QString::fromLatin1(c.nome), c.tipo, c.tamanho, QString::fromUtf8(c.rotulo),
                          c.obrigatorio);
    kv::DefineAtualizacao(UsDescQtde, QStringLiteral("descqtde"),
                          QString::fromLatin1(colunasPolitica).split(QLatin1Char(',')), {QStringLiteral("dqcod")});

    kv::PreparaConsultaCache(QIDescQtde, UsIDescQtde, DsIDescQtde, "QIDescQtde",
                             QStringLiteral("select * from descqtdei where dqidqcod = :0 "));
    kv::CampoCadastro(QIDescQtde, QStringLiteral("dqidqcod"), ftInteger, 0, QStringLiteral("Política"), false);
    kv::CampoCadastro(QIDescQtde, QStringLiteral("dqiqtde"), ftInteger, 0, QStringLiteral("QT De (>=)"), false);
    kv::CampoCadastro(QIDescQtde, QStringLiteral("dqiqtate"), ftInteger, 0, QStringLiteral("Qt Até (<=) "), false);
    kv::CampoCadastro(QIDescQtde, QStringLiteral("dqitaxa"), ftFloat, 0, QStringLiteral("% Desconto"), false);
    kv::CampoCadastro(QIDescQtde, QStringLiteral("dqivl"), ftFloat, 0, QStringLiteral("R$ Valor"), false);
    // A range is its policy with its two quantities: changing or removing
    // one touches that row only.
    kv::DefineAtualizacao(UsIDescQtde, QStringLiteral("descqtdei"),
                          {QStringLiteral("dqidqcod"), QStringLiteral("dqiqtde"), QStringLiteral("dqiqtate"),
                           QStringLiteral("dqitaxa"), QStringLiteral("dqivl")},
                          {QStringLiteral("dqidqcod"), QStringLiteral("dqiqtde"), QStringLiteral("dqiqtate")});

    // Each handler is bound to this module, so the dataset's events reach the checks below
    // whichever screen drives it.
    QDescQtde.OnNewRecord = [this](TDataSet *d) { QDescQtdeNewRecord(d); };
    QDescQtde.BeforePost = [this](TDataSet *d) { QDescQtdeBeforePost(d); };
    QDescQtde.BeforeDelete = [this](TDataSet *d) { QDescQtdeBeforeDelete(d); };
    QDescQtde.AfterDelete = [this](TDataSet *d) { QDescQtdeAfterDelete(d); };
    QDescQtde.AfterScroll = [this](TDataSet *d) { QDescQtdeAfterScroll(d); };
}

TDMDescQtde::~TDMDescQtde() = default;

void TDMDescQtde::QDescQtdeNewRecord(TDataSet *DataSet)
{
    // Code 0 marks the row as unnumbered, so BeforePost draws the real code from the sequence. A
    // new policy starts active, of type "A", with "S" for Disp. FV, and is stamped with its
    // creator.
    LimpaCodigo(campoDQ(DataSet, "dqdescricao"));
    campoDQ(DataSet, "dqcod")->SetAsInteger(0);
    campoDQ(DataSet, "dqcadusuparcod")->SetValue(FuncionarioUsuario());
    campoDQ(DataSet, "dqsta")->SetAsString(QStringLiteral("A"));
    campoDQ(DataSet, "dqtipo")->SetAsString(QStringLiteral("A"));
    campoDQ(DataSet, "dqfv")->SetAsString(QStringLiteral("S"));
}

int TDMDescQtde::OutraPoliticaAtiva() const
{
    // An inactive policy stands beside an active one; only two active ones
    // for the same product, packaging and book collide. An empty book and
    // book 0 both mean "any book", so they are one book here.
    auto *ds = const_cast<TQuery *>(&QDescQtde);
    // Any status other than "A" returns 0 without a query, so deactivating a policy never collides
    // with another.
    if (campoDQ(ds, "dqsta")->AsString() != QLatin1String("A"))
        return 0;
    // Own code excluded by `dqcod <> :2`, so re-saving a policy never finds itself. Example:
    // policy 7 with product 10, packaging 2 and no book is compared as book 0, so an active policy
    // 9 with book 0 for the same product and packaging returns 9.
    return RetornaValor(QStringLiteral("select coalesce(dqcod,0) from descqtde where dqsta = 'A' and dqprocod = :0 "
                                       "and dquvecod = :1 and dqcod <> :2 and coalesce(dqlpcod,0) = :3"),
                        QVariantList{campoDQ(ds, "dqprocod")->AsInteger(), campoDQ(ds, "dquvecod")->AsInteger(),
                                     campoDQ(ds, "dqcod")->AsInteger(), campoDQ(ds, "dqlpcod")->AsInteger()})
        .toInt();
}

void TDMDescQtde::ConfereOutraPoliticaAtiva() const
{
    // A result of 0 or less means no colliding policy; otherwise the refusal names its code.
    if (const int outra = OutraPoliticaAtiva(); outra > 0)
        throw Exception(QStringLiteral("Já existe um Desconto por QTDE cadastrado para esse produto, cód: ") +
                        QString::number(outra));
}

void TDMDescQtde::QDescQtdeBeforePost(TDataSet *DataSet)
{
    // Order of checks: required fields first, then at least one visible range, then the collision
    // with another active policy; only after all three pass is a code drawn or a stamp set.
    VerificarCamposObrigatorios(&DsDescQtde);
    if (kv::LinhasVisiveis(&QIDescQtde) == 0)
        throw Exception(QStringLiteral("Informe pelo menos um intervalo com sua respectiva taxa."));
    ConfereOutraPoliticaAtiva();
    const QVariant usuario = FuncionarioUsuario();
    // A new row with code 0 gets its code from `descqtde_dqcod_seq` and its creation time; any
    // other post, including an insert that already has a code, is stamped as an alteration by the
    // current user.
    if (DataSet->State() == dsInsert && campoDQ(DataSet, "dqcod")->AsInteger() == 0) {
        campoDQ(DataSet, "dqcod")->SetValue(RetornaValor(QStringLiteral("select nextval ('descqtde_dqcod_seq')")));
        campoDQ(DataSet, "dqcadhorario")->SetValue(DataHoraServidor());
    } else {
        campoDQ(DataSet, "dqaltusuparcod")->SetValue(usuario);
        campoDQ(DataSet, "dqalthorario")->SetValue(DataHoraServidor());
    }
}

void TDMDescQtde::QDescQtdeBeforeDelete(TDataSet *DataSet)
{
    VerificaPoliticaUtilizada();
    // Kept because after the delete the dataset no longer holds the row, and AfterDelete needs the
    // code for the lock and the re-check.
    m_excluida = campoDQ(DataSet, "dqcod")->AsInteger();
}

void TDMDescQtde::QDescQtdeAfterDelete(TDataSet *)
{
    // An order may have taken the policy since the question: asked again
    // under the row's lock, in the deletion's own transaction.
    TControleTransacao::IniciarTransacao(this);
    try {
        // A refusal here rolls back and re-raises, so the cached delete is not committed and stays
        // pending.
        travaPoliticaSemUso(m_excluida);
        QDescQtde.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Cached updates are cleared only after the commit.
    QDescQtde.CommitUpdates();
}

void TDMDescQtde::QDescQtdeAfterScroll(TDataSet *DataSet)
{
    // Reloads the ranges of the policy now under the cursor; a closed or empty policy query is not
    // guarded here, so this runs only on rows the dataset hands over.
    QIDescQtde.Close();
    QIDescQtde.Params[0].SetValue(campoDQ(DataSet, "dqcod")->AsInteger());
    QIDescQtde.Open();
}

TDMDescQtde::PedidoComPolitica TDMDescQtde::BuscaPedidoComPolitica() const
{
    auto *ds = const_cast<TQuery *>(&QDescQtde);
    // A closed or empty policy query yields a result with `encontrado` false, so there is no order
    // to report.
    if (!ds->Active() || ds->IsEmpty())
        return {};
    return pedidoComPolitica(campoDQ(ds, "dqcod")->AsInteger());
}

TDMDescQtde::PedidoComPolitica TDMDescQtde::pedidoComPolitica(int codigo)
{
    PedidoComPolitica r;
    // Only the first matching order item is read; orders in status 'EX' and items with no policy
    // (`pvidescqtdecod` 0 or less) never match.
    auto q = AbreConsulta(
        QStringLiteral("select pvcod, pvcliparcod, pardes, procod, prodes, uvedes "
                       "from pv join par on parcod = pvcliparcod "
                       "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
                       "join pro on procod = pviprocod left join uve on uvecod = pviuvecod "
                       "where pvidescqtdecod > 0 and pvsta <> 'EX' and pvidescqtdecod =:0 limit 1"),
        codigo);
    // No order uses the code: the default result, with `encontrado` false.
    if (q->IsEmpty())
        return r;
    r.encontrado = true;
    r.pedido = q->FieldByName(QStringLiteral("pvcod"))->AsInteger();
    r.cliente = q->FieldByName(QStringLiteral("pvcliparcod"))->AsInteger();
    r.nomeCliente = q->FieldByName(QStringLiteral("pardes"))->AsString();
    r.produto = q->FieldByName(QStringLiteral("procod"))->AsInteger();
    r.descricaoProduto = q->FieldByName(QStringLiteral("prodes"))->AsString();
    return r;
}

void TDMDescQtde::recusaPoliticaUtilizada(int codigo)
{
    const PedidoComPolitica p = pedidoComPolitica(codigo);
    // The message names the order and product, so the user can find what holds the policy.
    if (p.encontrado)
        throw Exception(QStringLiteral("Essa Política já está sendo utilizada.\r\nPedido : ") +
                        QString::number(p.pedido) + QStringLiteral("\r\n") + QStringLiteral("Produto: ") +
                        QString::number(p.produto) + QStringLiteral(" - ") + p.descricaoProduto);
}

bool TDMDescQtde::VerificaPoliticaUtilizada() const
{
    auto *ds = const_cast<TQuery *>(&QDescQtde);
    // With nothing loaded it returns true without asking; otherwise it either raises or returns
    // true, never false.
    if (ds->Active() && !ds->IsEmpty())
        recusaPoliticaUtilizada(campoDQ(ds, "dqcod")->AsInteger());
    return true;
}

void TDMDescQtde::travaPoliticaSemUso(int codigo)
{
    // An order item's save reads the policy's row with a share lock: once
    // this lock is held, every order that took the policy is committed and
    // seen, and none can take it until the change is.
    ExecutaSQL(QStringLiteral("select dqcod from descqtde where dqcod = :0 for update"), codigo);
    // The check runs only after the row lock is taken, so its answer holds until the transaction
    // ends.
    recusaPoliticaUtilizada(codigo);
}

bool TDMDescQtde::ExisteIntervalo(int de, int ate) const
{
    auto *ds = const_cast<TQuery *>(&QIDescQtde);
    // Locate also moves the range cursor to the match, which LancaIntervalo and ExcluiIntervalo
    // rely on to edit or delete that very row. A closed query reports no range.
    return ds->Active() && ds->Locate(QStringLiteral("dqiqtde;dqiqtate"), QVariantList{de, ate});
}

TDMDescQtde::RecusaIntervalo TDMDescQtde::ConfereIntervalo(const QString &de, const QString &ate,
                                                         const QString &taxa, const QString &valor)
{
    // Checks run in a fixed order and stop at the first refusal. Example: de "5", ate "3" passes
    // every text check and is refused at `fim < inicio`, pointing at entry 0; taxa "10" with valor
    // "2" is refused at entry 2.
    if (de.trimmed().isEmpty())
        return {QStringLiteral("Informe a Quantidade Inicial do Intervalo."), 0};
    if (ate.trimmed().isEmpty())
        return {QStringLiteral("Informe a Quantidade Final do Intervalo."), 1};
    // The quantities are whole numbers, the percentage and the value numbers
    // (empty is 0): anything else is refused naming its field, never read as
    // 0 nor as the digits it holds.
    int inicio = 0, fim = 0;
    if (!kv::LeInteiroDigitado(de, &inicio))
        return {ValorInvalidoCampo(QStringLiteral("De (>=)")), 0};
    if (!kv::LeInteiroDigitado(ate, &fim))
        return {ValorInvalidoCampo(QStringLiteral("até (<=)")), 1};
    if (!kv::TextoNumerico(taxa))
        return {ValorInvalidoCampo(QStringLiteral("% Desconto")), 2};
    if (!kv::TextoNumerico(valor))
        return {ValorInvalidoCampo(QStringLiteral("R$ Valor")), 3};
    if (fim < inicio)
        return {QStringLiteral("A quantidade final do intervalo deve ser maior ou igual à quantidade inicial."), 0};
    // Both zero (or empty) passes: only a percentage and a value both above zero are refused
    // together.
    if (NumeroDigitado(taxa) > kv::Decimal() && NumeroDigitado(valor) > kv::Decimal())
        return {QStringLiteral("Informar o '% Desconto' ou 'R$ Valor' para o calculo do desconto."), 2};
    return {};
}

kv::Decimal TDMDescQtde::NumeroDigitado(const QString &texto)
{
    // Empty text reads as 0; ConfereIntervalo has already refused any text that is not a number
    // before this is used on it.
    return TextoParaValor(texto);
}

void TDMDescQtde::LancaIntervalo(int de, int ate, const kv::Decimal &taxa, const kv::Decimal &valor)
{
    // Same two quantities: the located row is edited, so its taxa and value are replaced rather
    // than a second row appended.
    if (ExisteIntervalo(de, ate)) {
        QIDescQtde.Edit();
    } else {
        QIDescQtde.Append();
        campoDQ(&QIDescQtde, "dqiqtde")->SetAsInteger(de);
        campoDQ(&QIDescQtde, "dqiqtate")->SetAsInteger(ate);
    }
    // The range takes the current policy's code, which is still 0 for a policy not yet posted.
    campoDQ(&QIDescQtde, "dqidqcod")->SetAsInteger(campoDQ(&QDescQtde, "dqcod")->AsInteger());
    campoDQ(&QIDescQtde, "dqitaxa")->SetAsDecimal(taxa);
    campoDQ(&QIDescQtde, "dqivl")->SetAsDecimal(valor);
    QIDescQtde.Post();
}

void TDMDescQtde::ExcluiIntervalo(int de, int ate)
{
    if (ExisteIntervalo(de, ate))
        QIDescQtde.Delete();
}

void TDMDescQtde::Gravar()
{
    // True: a stored policy is re-checked for use by an order before it is changed.
    grava(true);
}

void TDMDescQtde::grava(bool alteracao)
{
    // Whatever refuses the save, the policy and its ranges are given back
    // as typed: a new one still new, without the code its post drew.
    kv::TelaDigitada digitada(nullptr, {&QDescQtde, &QIDescQtde});
    // A new policy has no order yet; a stored one is looked at again.
    const bool guardada = QDescQtde.State() != dsInsert && QDescQtde.UpdateStatus() != usInserted;
    if (QDescQtde.State() == dsInsert || QDescQtde.State() == dsEdit)
        QDescQtde.Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        // Keyed by the product: the check of another active policy and the
        // write are one step for every workstation saving that product.
        ExecutaSQL(QStringLiteral("select pg_advisory_xact_lock(hashtext('descqtde'), :0)"),
                   campoDQ(&QDescQtde, "dqprocod")->AsInteger());
        // Only a save from Gravar of a stored policy takes the row lock and refuses a policy in
        // use; a new policy, and a status switch, skip it.
        if (alteracao && guardada)
            travaPoliticaSemUso(campoDQ(&QDescQtde, "dqcod")->AsInteger());
        ConfereOutraPoliticaAtiva();
        if (QDescQtde.UpdatesPending())
            QDescQtde.ApplyUpdates();
        // The ranges are written after the policy's updates are applied, with the policy's code
        // field and the ranges' policy field passed as the key pair.
        GravaDetalheComChave(&QIDescQtde, campoDQ(&QDescQtde, "dqcod"), campoDQ(&QIDescQtde, "dqidqcod"));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Cached updates are cleared only after a successful commit; on any exception they stay
    // pending for another attempt.
    QDescQtde.CommitUpdates();
    QIDescQtde.CommitUpdates();
    digitada.Gravada();
    // The dataset's handler: the screen's redraw follows the module's.
    if (QDescQtde.AfterScroll)
        QDescQtde.AfterScroll(&QDescQtde);
}

QString TDMDescQtde::AtivarDesativar()
{
    // Any status other than "A" becomes "A"; "A" becomes "I".
    const QString novo =
        campoDQ(&QDescQtde, "dqsta")->AsString() == QLatin1String("A") ? QStringLiteral("I") : QStringLiteral("A");
    // A refused switch leaves the status the database has.
    kv::TelaDigitada digitada(nullptr, {&QDescQtde, &QIDescQtde});
    QDescQtde.Edit();
    campoDQ(&QDescQtde, "dqsta")->SetAsString(novo);
    // False skips the in-use lock, so a used policy can still be switched, but activating one
    // still runs the check for another active policy.
    grava(false);
    digitada.Gravada();
    return novo;
}

void TDMDescQtde::Duplicar()
{
    struct Faixa {
        int de, ate;
        kv::Decimal taxa;
    };
    std::vector<Faixa> faixas;
    // Ranges are captured before the copy is made, because the copy reopens the range query for
    // code 0. Only quantities and percentage are kept.
    for (QIDescQtde.First(); !QIDescQtde.Eof(); QIDescQtde.Next())
        faixas.push_back({campoDQ(&QIDescQtde, "dqiqtde")->AsInteger(), campoDQ(&QIDescQtde, "dqiqtate")->AsInteger(),
                          campoDQ(&QIDescQtde, "dqitaxa")->AsDecimal()});
    const int origem = campoDQ(&QDescQtde, "dqcod")->AsInteger();
    DuplicaRegistro(&DsDescQtde, {}, QStringLiteral("select * from descqtde where dqcod = ") + QString::number(origem));
    const QVariant usuario = FuncionarioUsuario();
    const QDateTime agora = DataHoraServidor();
    // Code 0 lets BeforePost draw a fresh code from the sequence; the copy starts active with both
    // stamps set to the current user and server time.
    campoDQ(&QDescQtde, "dqcod")->SetAsInteger(0);
    campoDQ(&QDescQtde, "dqsta")->SetAsString(QStringLiteral("A"));
    campoDQ(&QDescQtde, "dqcadusuparcod")->SetValue(usuario);
    campoDQ(&QDescQtde, "dqcadhorario")->SetValue(agora);
    campoDQ(&QDescQtde, "dqaltusuparcod")->SetValue(usuario);
    campoDQ(&QDescQtde, "dqalthorario")->SetValue(agora);
    // The copy's ranges wait for the copy's key; the value is not copied.
    QIDescQtde.Close();
    // Code 0 loads no stored ranges, so the copy's range list starts empty before the captured
    // ones are appended.
    QIDescQtde.Params[0].SetValue(0);
    QIDescQtde.Open();
    for (const Faixa &f : faixas)
        LancaIntervalo(f.de, f.ate, f.taxa, kv::Decimal());
}
