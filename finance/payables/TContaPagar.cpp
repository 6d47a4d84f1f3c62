/*
 * Edits one payable title (cpr) together with its instalments (cprpg) and its cost-centre
 * apportionment (rateio_conta), held in three cached-update queries that AbreTitulo always opens
 * on the same title code and company. New rows take their defaults from the title row; instalments
 * are confirmed one by one or generated from the total, and on a new title they are renumbered by
 * due date; apportionment values and percentages are worked from the title total. Posting the
 * title runs every save check and draws its code. Gravar then writes the three caches in one
 * transaction, ties new rows to the title and creates instalment documents unless the title waits
 * for authorisation. On failure the typed state comes back; on success the title is read again.
 */
#include "finance/payables/TContaPagar.h"

#include "core/Mensagem.h"
#include "core/MesmoDiaDoMes.h"
#include "core/RotinasData.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "finance/payables/DocumentosContasPagar.h"
#include "finance/payables/TiposCPR.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <vector>

namespace contapagar {

// Field lookup by a Latin-1 column name, so every column below can be written as a plain C string.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// Builds the column lists handed to DefineAtualizacao: the columns written and the columns forming
// the key.
QStringList nomes(std::initializer_list<const char *> lista)
{
    QStringList l;
    for (const char *n : lista)
        l << QString::fromLatin1(n);
    return l;
}

// True while the dataset holds an unposted edit or insert; the code checks this before calling
// Post so that a dataset that is only browsing is left alone.
bool editando(const TDataSet &ds)
{
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

// The sum of a column over the rows, the current row kept.
kv::Decimal Soma(TDataSet &ds, const char *nome);

// A typed number ("1.234,56" or "1234.56"); empty when it is none.
std::optional<kv::Decimal> numero(const QString &texto)
{
    // Blank text and text that LeNumeroDigitado rejects both give nullopt; nothing is rounded
    // here, so each caller rounds to the cent itself.
    kv::Decimal v;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (kv::LeNumeroDigitado(t, &v))
        return v;
    return std::nullopt;
}

} // namespace contapagar

// Only a trimmed "S" in the company's conf row turns authorisation on; the two privileges come
// from the current user.
DireitosContasPagar DireitosContasPagar::Le()
{
    DireitosContasPagar d;
    d.usaAutorizacao = RetornaValor(QStringLiteral("select confusaautorizacaocpag from conf where confempparcod = :0"),
                                    CodigoEmpresa)
                           .toString()
                           .trimmed()
                       == QLatin1String("S");
    d.lancarPendente = ModeloPrivAcaoUsuario::PermiteLancarContasPagarPendente();
    d.autorizarPendente = ModeloPrivAcaoUsuario::PermiteAutorizarContasPagarPendente();
    return d;
}

QString DireitosContasPagar::SituacaoInicial() const
{
    // A new title starts pending only when the company uses authorisation and the user may post
    // pending titles; for example, usaAutorizacao true with lancarPendente false gives authorised.
    return SituacaoCPRParaTexto(usaAutorizacao && lancarPendente ? sitPendente : sitAutorizada);
}

TContaPagar::TContaPagar(QObject *dono) : QObject(dono)
{
    using namespace contapagar;
    // The question prompt can be replaced; Pergunta answers false whenever Confirma is unset, so
    // every guarded action is refused.
    Confirma = [](const QString &pergunta) { return Mensagem(pergunta, 16) == 6; };

    QueryCPR.SetName(QStringLiteral("QueryCPR"));
    QueryCPR.SetDatabase(vuzov);
    QueryCPR.SQL.SetText(QStringLiteral(
        "select cprcod, cprempparcod, cprtipo, cprmodg, cprparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan, "
        "cprvt, cprvtpg, cprfunparcod, cprnat, cprdevparcod, cprobs, cprrcaparcod, cpr_cart_codigo, cpr_conta_id, "
        "cpr_notafiscal, cpr_cc_id, cprnfcod, cprctecod, cprsta, cprprovisionado, case when cprsta = 'A' then "
        "cast('AUTORIZADO' as varchar(10)) else cast('PENDENTE' as varchar(10)) end as status from cpr where "
        "cprcod=:0 and cprempparcod=:1"));
    // The parameters are given a value here; AbreTitulo replaces them with the real code and
    // company.
    QueryCPR.Params[0].SetAsInteger(0);
    QueryCPR.Params[1].SetAsInteger(0);
    // Edits stay in memory until Gravar calls ApplyUpdates; writes are keyed on company and code,
    // and the computed status column is never written back.
    QueryCPR.SetCachedUpdates(true);
    QueryCPR.SetUpdateObject(&UsCPR);
    kv::DefineAtualizacao(UsCPR, QStringLiteral("cpr"),
                          nomes({"cprcod", "cprempparcod", "cprtipo", "cprmodg", "cprparcod", "cprdocnum",
                                 "cprdocserie", "cprprev", "cprdemi", "cprdlan", "cprvt", "cprvtpg", "cprfunparcod",
                                 "cprnat", "cprdevparcod", "cprobs", "cprrcaparcod", "cpr_cart_codigo", "cpr_conta_id",
                                 "cpr_notafiscal", "cpr_cc_id", "cprnfcod", "cprctecod", "cprsta", "cprprovisionado"}),
                          nomes({"cprempparcod", "cprcod"}));
    DsCPR.SetDataSet(&QueryCPR);
    DsCPR.AutoEdit = false;
    // Required, in the order the save names them.
    const struct {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
    } obrigatorios[] = {
        {"cprempparcod", ftInteger, 0, "Empresa"},
        {"cprtipo", ftString, 3, "Tipo"},
        {"cprmodg", ftString, 2, "Mod.Gerador"},
        {"cprparcod", ftInteger, 0, "Parceiro"},
        {"cprdocnum", ftInteger, 0, "N.Fiscal"},
        {"cprdocserie", ftString, 10, "Série"},
        {"cprdemi", ftDateTime, 0, "Dt.Emissão"},
        {"cprdlan", ftDateTime, 0, "Dt.Lançamento"},
        {"cprvt", ftFloat, 0, "Valor Total"},
        {"cprdevparcod", ftInteger, 0, "Credor"},
        {"cpr_cart_codigo", ftInteger, 0, "Carteira"},
        {"cpr_conta_id", ftInteger, 0, "Conta"},
        {"cpr_notafiscal", ftString, 20, "Número - Complementar"},
        {"cpr_cc_id", ftInteger, 0, "Centro de Custo"},
    };
    // The code is not required, because it is drawn only at the end of BeforePost, after
    // VerificarCamposObrigatorios has checked the required fields.
    kv::CampoCadastro(QueryCPR, QStringLiteral("cprcod"), ftInteger, 0, QStringLiteral("Cod.Lan"), false);
    // Each listed column is registered as required, with the label used when it is missing.
    for (const auto &o : obrigatorios)
        kv::CampoCadastro(QueryCPR, QString::fromLatin1(o.nome), o.tipo, o.tamanho, QString::fromUtf8(o.rotulo), true);
    QueryCPR.OnNewRecord = [this](TDataSet *d) { QueryCPRNewRecord(d); };
    QueryCPR.BeforePost = [this](TDataSet *d) { QueryCPRBeforePost(d); };

    QueryCPRPg.SetName(QStringLiteral("QueryCPRPg"));
    QueryCPRPg.SetDatabase(vuzov);
    // Instalments with status D or X are never loaded; tcdes is only shown and is not in the
    // written column list.
    QueryCPRPg.SQL.SetText(QStringLiteral(
        "select cprpg.*, (select tcdes from tc where tccod = cprpgtccod) as tcdes from cprpg where cprpgcprcod=:0 and "
        "cprpgcprempparcod = :1 and cprpgsta not in ('D','X') order by cprpgcod"));
    QueryCPRPg.Params[0].SetAsInteger(0);
    QueryCPRPg.Params[1].SetAsInteger(0);
    QueryCPRPg.SetCachedUpdates(true);
    QueryCPRPg.SetUpdateObject(&UsCPRPg);
    // Instalment rows are written keyed on company, title code and instalment number, so
    // renumbering changes which key each row is written under.
    kv::DefineAtualizacao(
        UsCPRPg, QStringLiteral("cprpg"),
        nomes({"cprpgcprempparcod", "cprpgcprcod", "cprpgcod", "cprpgdvenc", "cprpgv", "cprpgmultav", "cprpgmultaperc",
               "cprpgmoradiav", "cprpgmoradiaperc", "cprpgdescv", "cprpgdescperc", "cprpgtccod", "cprpgsta",
               "cprpgfunparcod", "cprpgdvenco", "cprpg_d_lanc", "cprpg_d_competencia", "cprpgparc"}),
        nomes({"cprpgcprempparcod", "cprpgcprcod", "cprpgcod"}));
    DsCPRPg.SetDataSet(&QueryCPRPg);
    DsCPRPg.AutoEdit = false;
    QueryCPRPg.OnNewRecord = [this](TDataSet *d) { QueryCPRPgNewRecord(d); };
    // Each instalment post records the current user.
    QueryCPRPg.BeforePost = [](TDataSet *d) { campo(d, "cprpgfunparcod")->SetAsInteger(CodigoUsuario); };

    QueryRateio.SetName(QStringLiteral("QueryRateio"));
    QueryRateio.SetDatabase(vuzov);
    // Apportionment rows are keyed on rc_id alone, so a new row needs a real id from the sequence
    // before it is applied, which Gravar gives it.
    QueryRateio.SQL.SetText(QStringLiteral(
        "select rc_id,rc_cprcod,rc_cprempparcod,rc_conta_id,rc_cc_id,rc_perc,rc_vl ,rc_doccod, rc_obs, (Select "
        "cc_descricao from centro_custo where cc_id = rc_cc_id) as cc_descricao from rateio_conta where rc_cprcod = :0 "
        "and rc_cprempparcod=:1 order by rc_id"));
    QueryRateio.Params[0].SetAsInteger(0);
    QueryRateio.Params[1].SetAsInteger(0);
    QueryRateio.SetCachedUpdates(true);
    QueryRateio.SetUpdateObject(&USRateio);
    kv::DefineAtualizacao(USRateio, QStringLiteral("rateio_conta"),
                          nomes({"rc_id", "rc_cprcod", "rc_cprempparcod", "rc_conta_id", "rc_cc_id", "rc_perc", "rc_vl",
                                 "rc_doccod", "rc_obs"}),
                          nomes({"rc_id"}));
    DsRateio.SetDataSet(&QueryRateio);
    QueryRateio.OnNewRecord = [this](TDataSet *d) { QueryRateioNewRecord(d); };
}

bool TContaPagar::Pergunta(const QString &texto)
{
    return Confirma ? Confirma(texto) : false;
}

// Reloads all three queries for one title and remembers the status as read, so EscolheSituacao can
// tell whether the title was already authorised when loaded.
void TContaPagar::AbreTitulo(int codigo, int empresa)
{
    for (TQuery *q : {&QueryCPR, &QueryCPRPg, &QueryRateio}) {
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Params[1].SetAsInteger(empresa);
        AbreTabela(q);
    }
    m_situacaoLida = contapagar::campo(&QueryCPR, "cprsta")->AsString().trimmed();
}

void TContaPagar::Novo()
{
    // The rights check comes before anything is opened, so a refused user leaves the current title
    // as it was.
    if (!Direitos.PodeLancar())
        throw Exception(QStringLiteral("Você não possui autorização para lançar contas a pagar"));
    // Code 0 with the current company sets up empty datasets; Insert then fires QueryCPRNewRecord,
    // and the status it sets becomes the one that status changes are judged against.
    AbreTitulo(0, CodigoEmpresa);
    QueryCPR.Insert();
    m_situacaoLida = contapagar::campo(&QueryCPR, "cprsta")->AsString();
}

void TContaPagar::Altera()
{
    QueryCPR.Edit();
    // The partner as loaded; BeforePost copies the partner into cprdevparcod only when this
    // differs, or when the title is new.
    m_parceiroLido = contapagar::campo(&QueryCPR, "cprparcod")->Value();
}

bool TContaPagar::Editando() const
{
    return contapagar::editando(QueryCPR);
}

bool TContaPagar::Inserindo() const
{
    return QueryCPR.State() == dsInsert;
}

bool TContaPagar::TituloDeOrigem() const
{
    if (!QueryCPR.Active() || QueryCPR.IsEmpty())
        return false;
    // A title counts as having an origin when cprnfcod or cprctecod is positive; an inactive or
    // empty title never counts.
    return contapagar::campo(&QueryCPR, "cprnfcod")->AsInteger() > 0
           || contapagar::campo(&QueryCPR, "cprctecod")->AsInteger() > 0;
}

void TContaPagar::EscolheSituacao(const QString &situacao)
{
    // With authorisation on, a title read as authorised cannot go back to pending: the field is
    // reset to the status as read (when the title is being edited) and an exception is raised.
    // Every other change, pending to authorised included, is written.
    if (Direitos.usaAutorizacao && SituacaoCPRDeTexto(situacao) == sitPendente
        && SituacaoCPRDeTexto(m_situacaoLida) == sitAutorizada) {
        if (Editando())
            contapagar::campo(&QueryCPR, "cprsta")->SetAsString(m_situacaoLida);
        throw Exception(QStringLiteral("Uma conta a pagar não pode ter seu status alterado depois de autorizada"));
    }
    contapagar::campo(&QueryCPR, "cprsta")->SetAsString(situacao);
}

void TContaPagar::QueryCPRNewRecord(TDataSet *d)
{
    using namespace contapagar;
    // The emission and entry dates come from the server clock rather than the workstation clock.
    const QDateTime agora = DataHoraServidor();
    campo(d, "cprcod")->SetAsInteger(0);
    campo(d, "cprempparcod")->SetAsInteger(CodigoEmpresa);
    campo(d, "cprfunparcod")->SetAsInteger(CodigoUsuario);
    campo(d, "cprprev")->SetAsString(QStringLiteral("N"));
    campo(d, "cprtipo")->SetAsString(QStringLiteral("CPO"));
    // The wallet defaults to the one with the lowest code.
    campo(d, "cpr_cart_codigo")
        ->SetValue(RetornaValor(QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 ")));
    campo(d, "cprdemi")->SetAsDateTime(agora);
    campo(d, "cprdlan")->SetAsDateTime(agora);
    campo(d, "cprmodg")->SetAsString(QStringLiteral("MA"));
    campo(d, "cprnat")->SetAsString(QStringLiteral("A"));
    // Credor starts at 0; BeforePost sets it to the partner when the title is posted.
    campo(d, "cprdevparcod")->SetAsInteger(0);
    campo(d, "cprprovisionado")->SetAsString(QStringLiteral("N"));
    campo(d, "cprsta")->SetAsString(Direitos.SituacaoInicial());
}

void TContaPagar::QueryCPRPgNewRecord(TDataSet *d)
{
    using namespace contapagar;
    campo(d, "cprpgcprempparcod")->SetValue(campo(&QueryCPR, "cprempparcod")->Value());
    // Title code 0 marks an instalment not yet tied to a saved title; Gravar fills in the code and
    // the "k / n" label only for rows still at 0.
    campo(d, "cprpgcprcod")->SetAsInteger(0);
    campo(d, "cprpgmoradiav")->SetAsInteger(0);
    campo(d, "cprpgdescv")->SetAsInteger(0);
    // Status E when the title has no positive cprnfcod, A otherwise.
    campo(d, "cprpgsta")->SetAsString(campo(&QueryCPR, "cprnfcod")->AsInteger() < 1 ? QStringLiteral("E")
                                                                                     : QStringLiteral("A"));
    campo(d, "cprpg_d_lanc")->SetValue(campo(&QueryCPR, "cprdlan")->Value());
}

void TContaPagar::QueryRateioNewRecord(TDataSet *d)
{
    using namespace contapagar;
    campo(d, "rc_cprcod")->SetValue(campo(&QueryCPR, "cprcod")->Value());
    campo(d, "rc_cprempparcod")->SetValue(campo(&QueryCPR, "cprempparcod")->Value());
    campo(d, "rc_conta_id")->SetValue(campo(&QueryCPR, "cpr_conta_id")->Value());
    // rc_id 0 marks a row that still needs its id from seq_rateio_conta in Gravar.
    campo(d, "rc_id")->SetAsInteger(0);
}

// ---- Instalments -----------------------------------------------------------

void TContaPagar::ConfirmaParcela(const LinhaParcela &l, const QDate &hoje)
{
    using namespace contapagar;
    // Each refusal carries the message and the name of the edit control to focus. The checks run
    // in this order: number present, number, value and collection type numeric, value above zero,
    // collection type present, competence date, then due date.
    if (l.parcela.trimmed().isEmpty())
        throw ERecusaLinha(QStringLiteral("Informe o número da parcela."), QStringLiteral("EditParcela"));
    // A number, a value or a code that is no number is refused as typed,
    // never read as the digits it holds nor as 0.
    if (!kv::LeInteiroDigitado(l.parcela, nullptr))
        throw ERecusaLinha(ValorInvalidoCampo(QStringLiteral("Parcela")), QStringLiteral("EditParcela"));
    if (!kv::TextoNumerico(l.valor))
        throw ERecusaLinha(ValorInvalidoCampo(QStringLiteral("Valor")), QStringLiteral("Edit2"));
    if (!l.cobranca.trimmed().isEmpty() && !kv::LeInteiroDigitado(l.cobranca, nullptr))
        throw ERecusaLinha(ValorInvalidoCampo(QStringLiteral("Tipo de Cobrança")), QStringLiteral("EditTCCod"));
    // Held to the cent as typed: "33,333" is 33.33.
    auto valor = numero(l.valor);
    if (valor)
        *valor = valor->round(2);
    // A value that rounds to 0.00 is refused as well, for example "0,004".
    if (!valor || *valor <= kv::Decimal(0))
        throw ERecusaLinha(QStringLiteral("O valor da parcela deve ser maior que zero."), QStringLiteral("Edit2"));
    const QString cobranca = SoDigitos(l.cobranca);
    // The collection type is required here even though the numeric check above lets a blank one
    // through.
    if (cobranca.isEmpty() || cobranca.toInt() <= 0)
        throw ERecusaLinha(QStringLiteral("Informe o tipo de cobrança da parcela."), QStringLiteral("EditTCCod"));
    // The competence text is formatted and parsed back, so a date that does not exist, such as
    // 31/02, comes out invalid.
    const QDate competencia = QDate::fromString(FormataData(l.competencia), u"dd/MM/yyyy");
    if (!competencia.isValid())
        throw ERecusaLinha(QStringLiteral("A data está incorreta."), QStringLiteral("MkEditComp"));
    if (!l.vencimento.isValid())
        throw ERecusaLinha(QStringLiteral("A data está incorreta."), QStringLiteral("MEditVenc"));
    // A past due date passes only after confirmation; declining refuses the line with an empty
    // message.
    if (l.vencimento < hoje
        && !Pergunta(QStringLiteral("A data de vencimento é anterior à data de hoje.\nDeseja lançar mesmo assim?")))
        throw ERecusaLinha(QString(), QStringLiteral("MkEditComp"));

    // Typing a number that is already listed overwrites that instalment instead of adding a second
    // one with the same number.
    const int n = StrToInt(SoDigitos(l.parcela));
    if (QueryCPRPg.Locate(QStringLiteral("cprpgcod"), n))
        QueryCPRPg.Edit();
    else
        QueryCPRPg.Append();
    campo(&QueryCPRPg, "cprpgcod")->SetAsInteger(n);
    campo(&QueryCPRPg, "cprpgv")->SetAsDecimal(*valor);
    campo(&QueryCPRPg, "cprpgdvenc")->SetAsDate(l.vencimento);
    campo(&QueryCPRPg, "cprpgdvenco")->SetAsDate(l.vencimento);
    campo(&QueryCPRPg, "cprpgtccod")->SetAsInteger(cobranca.toInt());
    // The description is fetched again because the field is only shown and is not kept by the
    // grid.
    campo(&QueryCPRPg, "tcdes")->SetValue(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"),
                                                        cobranca.toInt()));
    campo(&QueryCPRPg, "cprpgmoradiav")->SetAsInteger(0);
    campo(&QueryCPRPg, "cprpgdescv")->SetAsInteger(0);
    campo(&QueryCPRPg, "cprpg_d_competencia")->SetAsDateTime(QDateTime(competencia, QTime(0, 0)));
    QueryCPRPg.Post();
    // Only a new title is renumbered by due date; on a loaded title the numbers stay as typed, and
    // BeforePost then requires them to run 1..n.
    if (Inserindo())
        ReordenaParcelas();
}

bool TContaPagar::ExisteParcela(int numero)
{
    // A successful Locate leaves the cursor on the instalment; CarregaParcela and ExcluiParcela
    // depend on that.
    return QueryCPRPg.Active() && QueryCPRPg.Locate(QStringLiteral("cprpgcod"), numero);
}

TContaPagar::LinhaParcela TContaPagar::CarregaParcela(int numero)
{
    using namespace contapagar;
    // An absent number gives an empty line; a paid instalment (status B) raises instead of being
    // loaded.
    if (!ExisteParcela(numero))
        return {};
    if (campo(&QueryCPRPg, "cprpgsta")->AsString().trimmed() == QLatin1String("B"))
        throw Exception(QStringLiteral("Esta parcela já foi baixada. Não poderá ser alterada."));
    LinhaParcela l;
    l.parcela = QString::number(numero);
    l.valor = campo(&QueryCPRPg, "cprpgv")->AsDecimal().format(u"#,##0.00");
    l.vencimento = campo(&QueryCPRPg, "cprpgdvenc")->AsDate();
    l.competencia = campo(&QueryCPRPg, "cprpg_d_competencia")->AsDate().toString(u"dd/MM/yyyy");
    l.cobranca = campo(&QueryCPRPg, "cprpgtccod")->AsString();
    return l;
}

void TContaPagar::ExcluiParcela(int numero)
{
    using namespace contapagar;
    if (!ExisteParcela(numero))
        return;
    // A paid instalment cannot be deleted; the remaining rows of a new title are renumbered
    // afterwards.
    if (campo(&QueryCPRPg, "cprpgsta")->AsString().trimmed() == QLatin1String("B"))
        throw Exception(QStringLiteral("Esta parcela já foi baixada. Não poderá ser excluída."));
    QueryCPRPg.Delete();
    if (Inserindo())
        ReordenaParcelas();
}

// True when the rows, in list order, are numbered 1, 2, 3… and their due dates never go down; for
// example (1, 10/03) followed by (2, 05/03) is false. The cursor is left past the last row.
bool TContaPagar::ParcelasEmOrdem()
{
    using namespace contapagar;
    int esperado = 1;
    QDate anterior;
    for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next(), ++esperado) {
        const QDate venc = campo(&QueryCPRPg, "cprpgdvenc")->AsDate();
        if (campo(&QueryCPRPg, "cprpgcod")->AsInteger() != esperado || (anterior.isValid() && venc < anterior))
            return false;
        anterior = venc;
    }
    return true;
}

// Rebuilds the list in due-date order, numbered from 1. For example, numbers 1, 2, 3 due 10/05,
// 10/03 and 10/04 become: old 2 as 1, old 3 as 2, old 1 as 3.
void TContaPagar::ReordenaParcelas()
{
    using namespace contapagar;
    if (ParcelasEmOrdem())
        return;
    // Every row taken out with what the entry gave it, put back by due date.
    struct Linha {
        QDate vencimento;
        int numero;
        std::vector<std::pair<TField *, QVariant>> valores;
    };
    std::vector<Linha> linhas;
    for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next()) {
        Linha l{campo(&QueryCPRPg, "cprpgdvenc")->AsDate(), campo(&QueryCPRPg, "cprpgcod")->AsInteger(), {}};
        // Every field is captured, computed ones like tcdes included, so the re-appended row is
        // the same as the old one except for its number.
        for (int i = 0; i < QueryCPRPg.FieldCount(); ++i)
            l.valores.emplace_back(QueryCPRPg.Fields()[i], QueryCPRPg.Fields()[i]->Value());
        linhas.push_back(std::move(l));
    }
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha &a, const Linha &b) {
        // Equal due dates keep their previous number order.
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.numero < b.numero;
    });
    // The rows are deleted only after the snapshot, because Delete discards what the loop above
    // read.
    while (!QueryCPRPg.IsEmpty()) {
        QueryCPRPg.First();
        QueryCPRPg.Delete();
    }
    int numero = 0;
    for (const Linha &l : linhas) {
        QueryCPRPg.Append();
        for (const auto &[f, v] : l.valores)
            f->SetValue(v);
        // The new number is set after the copied values so that it overrides the old cprpgcod.
        campo(&QueryCPRPg, "cprpgcod")->SetAsInteger(++numero);
        QueryCPRPg.Post();
    }
    QueryCPRPg.First();
}

void TContaPagar::GeraParcelas(int quantidade, const QDate &primeiro, int intervalo, int cobranca, bool mesmoDia)
{
    using namespace contapagar;
    TField *total = campo(&QueryCPR, "cprvt");
    // A null or non-positive total is refused; while editing, it is set to 0 first so the field
    // shows a number.
    if (total->IsNull() || total->AsDecimal() <= kv::Decimal(0)) {
        if (Editando())
            total->SetAsInteger(0);
        throw Exception(QStringLiteral("Valor deve ser maior que zero."));
    }
    // Existing instalments are cleared before the quantity is checked, so a quantity of 0 or less
    // leaves the list empty.
    while (!QueryCPRPg.IsEmpty()) {
        QueryCPRPg.First();
        QueryCPRPg.Delete();
    }
    if (quantidade <= 0)
        return;
    const std::vector<kv::Decimal> valores = DivideParcelas(total->AsDecimal(), quantidade);
    const QVariant descricao = RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), cobranca);
    for (int k = 1; k <= quantidade; ++k) {
        QueryCPRPg.Append();
        campo(&QueryCPRPg, "cprpgcod")->SetAsInteger(k);
        campo(&QueryCPRPg, "cprpgv")->SetAsDecimal(valores[size_t(k - 1)]);
        // With mesmoDia each instalment falls on the same day of later months; otherwise each is
        // interval days apart. For example, 3 instalments every 30 days from 01/02 of a non-leap
        // year fall on 01/02, 03/03 and 02/04.
        campo(&QueryCPRPg, "cprpgdvenc")
            ->SetAsDate(mesmoDia ? kv::MesmoDiaDoMes(primeiro, k - 1) : primeiro.addDays(qint64(k - 1) * intervalo));
        // The competence of each generated instalment is the title's emission date.
        campo(&QueryCPRPg, "cprpg_d_competencia")->SetValue(campo(&QueryCPR, "cprdemi")->Value());
        campo(&QueryCPRPg, "cprpgtccod")->SetAsInteger(cobranca);
        campo(&QueryCPRPg, "tcdes")->SetValue(descricao);
        QueryCPRPg.Post();
    }
    QueryCPRPg.First();
}

// ---- Apportionment ---------------------------------------------------------

void TContaPagar::ConfirmaRateio(const QString &centroCusto, const QString &valor, const QString &observacao)
{
    using namespace contapagar;
    bool ok = false;
    // An empty or non-numeric cost centre makes toInt report failure and is refused; a zero value,
    // on the other hand, is accepted.
    const int cc = SoDigitos(centroCusto).toInt(&ok);
    if (!ok)
        throw ERecusaLinha(QStringLiteral("Informe o Centro de Custo."), QStringLiteral("EditRatCCCod"));
    if (!kv::TextoNumerico(valor))
        throw ERecusaLinha(ValorInvalidoCampo(QStringLiteral("Valor")), QStringLiteral("EditRatVl"));
    auto v = numero(valor);
    if (!v)
        throw ERecusaLinha(QStringLiteral("Informe o valor."), QStringLiteral("EditRatVl"));
    *v = v->round(2);
    // A pending apportionment edit is posted before the search, so Locate looks at posted rows
    // only.
    if (editando(QueryRateio))
        QueryRateio.Post();
    // One row per cost centre: confirming a cost centre that is already listed overwrites its
    // value and note.
    if (QueryRateio.Locate(QStringLiteral("rc_cc_id"), cc))
        QueryRateio.Edit();
    else
        QueryRateio.Append();
    campo(&QueryRateio, "rc_cc_id")->SetAsInteger(cc);
    campo(&QueryRateio, "rc_vl")->SetAsDecimal(*v);
    campo(&QueryRateio, "rc_obs")->SetAsString(observacao);
    campo(&QueryRateio, "cc_descricao")
        ->SetValue(RetornaValor(QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0"), cc));
    QueryRateio.Post();
}

void TContaPagar::ExcluiRateio(int centroCusto)
{
    if (QueryRateio.Locate(QStringLiteral("rc_cc_id"), centroCusto))
        QueryRateio.Delete();
}

void TContaPagar::ValorPorPercentual()
{
    using namespace contapagar;
    const kv::Decimal total = campo(&QueryCPR, "cprvt")->AsDecimal();
    // The current row is put into edit so its value can be set; the row's percentage is read from
    // the same row.
    if (!editando(QueryRateio))
        QueryRateio.Edit();
    // A row's value is cut at the cent where the shares of the rows up to it
    // end, less where those before it end: values worked from percentages
    // that total 100 add up to the title, whatever cents each rounding drops.
    TField *perc = campo(&QueryRateio, "rc_perc");
    kv::Decimal antes;
    // The percentages of the rows before the current one are added up by record number, from 1 to
    // RecNo - 1. For example, with a total of 10.00 and 33.33, 33.33 and 33.34: row 1 gets 3.33,
    // row 2 gets 6.67 - 3.33 = 3.34, row 3 gets 10.00 - 6.67 = 3.33, which add up to 10.00.
    for (int r = 1; r < QueryRateio.RecNo(); ++r) {
        kv::Decimal p;
        kv::Decimal::fromVariant(QueryRateio.ValueAt(r, perc), &p);
        antes = antes + p;
    }
    const auto parte = [&total](const kv::Decimal &p) { return (p * total / kv::Decimal(100)).round(2); };
    campo(&QueryRateio, "rc_vl")->SetAsDecimal(parte(antes + perc->AsDecimal()) - parte(antes));
}

void TContaPagar::PercentualPorValor()
{
    using namespace contapagar;
    const kv::Decimal total = campo(&QueryCPR, "cprvt")->AsDecimal();
    // A zero total leaves the percentage as it is and avoids dividing by zero.
    if (total == kv::Decimal(0))
        return;
    if (!editando(QueryRateio))
        QueryRateio.Edit();
    // The percentage is not rounded; for example, 3.34 of a 10.00 total gives 33.4.
    campo(&QueryRateio, "rc_perc")->SetAsDecimal(campo(&QueryRateio, "rc_vl")->AsDecimal() * kv::Decimal(100) / total);
}

kv::Decimal contapagar::Soma(TDataSet &ds, const char *nome)
{
    kv::Decimal soma;
    if (!ds.Active() || ds.IsEmpty())
        return soma;
    const TBookmark marca = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next())
        soma = soma + campo(&ds, nome)->AsDecimal();
    ds.GotoBookmark(marca);
    ds.EnableControls();
    return soma;
}

kv::Decimal TContaPagar::TotalRateioPercentual()
{
    return contapagar::Soma(QueryRateio, "rc_perc");
}

kv::Decimal TContaPagar::TotalRateioValor()
{
    return contapagar::Soma(QueryRateio, "rc_vl");
}

// ---- Save ------------------------------------------------------------------

void TContaPagar::QueryCPRBeforePost(TDataSet *d)
{
    using namespace contapagar;
    // A blank complement number defaults to the document number.
    TField *nota = campo(d, "cpr_notafiscal");
    if (nota->AsString().trimmed().isEmpty())
        nota->SetAsString(campo(d, "cprdocnum")->AsString());
    // Pending edits in both child grids are posted first, so the sums and the numbering checks
    // below see them.
    if (editando(QueryRateio))
        QueryRateio.Post();
    if (editando(QueryCPRPg))
        QueryCPRPg.Post();
    // A title needs at least one instalment.
    if (QueryCPRPg.IsEmpty())
        throw Exception(QStringLiteral("Uma conta deve ter ao menos uma parcela."));
    // The total is held to the cent; the instalments, typed or generated in
    // cents, add up to it exactly.
    TField *total = campo(d, "cprvt");
    // A total typed with more than two decimals, such as 1234,567, is stored as 1234.57 before it
    // is compared.
    if (!total->IsNull() && total->AsDecimal().round(2) != total->AsDecimal())
        total->SetAsDecimal(total->AsDecimal().round(2));
    if (Soma(QueryCPRPg, "cprpgv") != total->AsDecimal())
        throw Exception(QStringLiteral("Valor total da conta não confere com o valor total das parcelas."));
    int esperado = 1;
    // Numbers must run 1..n in list order; on a loaded title nothing renumbers them, so a gap left
    // by a deletion refuses the save.
    for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next(), ++esperado)
        if (campo(&QueryCPRPg, "cprpgcod")->AsInteger() != esperado)
            throw Exception(QStringLiteral("As parcelas não estão lançadas em ordem. Observe a coluna Parc da tabela de "
                                           "parcelas.\nElas devem começar com 1 e ir aumentando de uma em uma."));
    QueryCPRPg.First();
    // The apportionment is checked whenever any of its rows has a value,
    // its first one at 0 included; the percentages as their total is shown.
    bool rateioComValor = false;
    if (QueryRateio.Active())
        for (QueryRateio.First(); !QueryRateio.Eof(); QueryRateio.Next())
            rateioComValor = rateioComValor || !campo(&QueryRateio, "rc_vl")->AsDecimal().isZero();
    if (rateioComValor && Soma(QueryRateio, "rc_vl") != total->AsDecimal())
        throw Exception(QStringLiteral("Valor total do rateio não confere com o valor total das parcelas."));
    // Rounding to two places lets, for example, three rows of 33.333 (99.999) pass as 100.00; a
    // total of 0 means no percentages were given and is not checked.
    const kv::Decimal percentual = TotalRateioPercentual().round(2);
    if (percentual > kv::Decimal(0) && percentual != kv::Decimal(100))
        throw Exception(QStringLiteral("O Rateio não está totalizando 100%"));
    const bool novo = d->State() == dsInsert;
    // For a new title only: another title of the company with the same document number, series,
    // partner and total, and with an instalment not in X, must be confirmed; declining raises
    // EAbort, which stops the post.
    if (novo) {
        const auto outro = AbreConsulta(
            QStringLiteral("select cprcod from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = "
                           "cprempparcod where cprempparcod = :0 and cprdocnum = :1 and cprdocserie = :2 and "
                           "cprparcod = :3 and cprvt = cast(:4 as numeric) and cprpgsta <> 'X' limit 1"),
            QVariantList{CodigoEmpresa, campo(d, "cprdocnum")->Value(), campo(d, "cprdocserie")->Value(),
                         campo(d, "cprparcod")->Value(), total->AsDecimal().toString()});
        if (!outro->IsEmpty()
            && !Pergunta(QStringLiteral("Já existe um lançamento com essas mesmas caracteristicas.\nParceiro: ")
                         + campo(d, "cprparcod")->AsString() + QStringLiteral("\nNum Nota: ")
                         + campo(d, "cprdocnum")->AsString() + QStringLiteral("\nSérie Nota: ")
                         + campo(d, "cprdocserie")->AsString() + QStringLiteral("\nValor: ")
                         + total->AsDecimal().format(u"#,##0.00") + QStringLiteral("\nGostaria de lançar mesmo assim?")))
            throw EAbort();
    }
    // Required fields are checked after the duplicate question and before the code is drawn, so a
    // refused title draws no code.
    VerificarCamposObrigatorios(&DsCPR);
    TField *parceiro = campo(d, "cprparcod");
    if (novo || parceiro->Value() != m_parceiroLido)
        campo(d, "cprdevparcod")->SetValue(parceiro->Value());
    // A title given back by a failed save keeps the code it drew, while it
    // stays in the company whose sequence gave it.
    const int empresa = campo(d, "cprempparcod")->AsInteger();
    // The code is drawn when the title has none, or when its company differs from the one the
    // previous draw was for; m_empresaSorteada records that company.
    if (novo && (campo(d, "cprcod")->AsInteger() <= 0 || empresa != m_empresaSorteada)) {
        campo(d, "cprcod")->SetAsInteger(kv::NumeroTituloPagar(empresa));
        m_empresaSorteada = empresa;
    }
}

void TContaPagar::ConfereParcelasComDocumento(int empresa, int codigo)
{
    // The approval screen may have given an instalment of this title its
    // document since the title was loaded: that instalment keeps the value
    // and due date its document was made with. All the title's instalments
    // are locked in order first, so an approval under way is waited for,
    // and the live documents are read after the locks.
    AbreConsulta(QStringLiteral("select cprpgcod from cprpg where cprpgcprempparcod = :0 and cprpgcprcod = :1 order by "
                                "cprpgcod for update"),
                 QVariantList{empresa, codigo});
    // Documents whose docsta is EX are left out, so an instalment whose document was cancelled may
    // still be changed.
    const auto comDocumento = AbreConsulta(
        QStringLiteral("select distinct cdecprpgcod from cde join doc on docempparcod = cdecprpgcprempparcod and doccod = "
                       "cdedoccod where cdecprpgcprempparcod = :0 and cdecprpgcprcod = :1 and docsta <> 'EX' order by "
                       "cdecprpgcod"),
        QVariantList{empresa, codigo});
    for (; !comDocumento->Eof(); comDocumento->Next()) {
        const int parcela = comDocumento->FieldByName(QStringLiteral("cdecprpgcod"))->AsInteger();
        // Each instalment with a live document must still be listed and unmodified in the cache;
        // an instalment edited, deleted or renumbered here refuses the whole save.
        if (!QueryCPRPg.Locate(QStringLiteral("cprpgcod"), parcela) || QueryCPRPg.UpdateStatus() != usUnmodified)
            throw Exception(QStringLiteral("A parcela %1 foi aprovada em outra estação e já tem documento: não pode ser "
                                           "alterada nem excluída aqui. Recarregue a conta.")
                                .arg(parcela));
    }
}

void TContaPagar::Gravar()
{
    using namespace contapagar;
    // A save that does not go through gives the title, its instalments and
    // its apportionment back as typed: the numbering and the keys the
    // attempt gave the instalments and the apportionment are gone; a new
    // title keeps the code its post drew, for the next attempt.
    kv::TelaDigitada digitada(nullptr, {&QueryCPR, &QueryCPRPg, &QueryRateio});
    // The title code is kept when the typed state is restored, so a retry reuses the code already
    // drawn.
    digitada.MantemChave(QueryCPR, QStringLiteral("cprcod"));
    // Posting runs QueryCPRBeforePost, so every check and the code draw happen before the
    // transaction opens.
    if (editando(QueryCPR))
        QueryCPR.Post();
    const int codigo = campo(&QueryCPR, "cprcod")->AsInteger();
    const int empresa = campo(&QueryCPR, "cprempparcod")->AsInteger();
    // Read after the post, so the status used is the one being saved.
    const bool pendente = SituacaoCPRDeTexto(campo(&QueryCPR, "cprsta")->AsString()) == sitPendente;
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        // The document check runs only when instalments changed; an untouched list cannot conflict
        // with an approval.
        if (QueryCPRPg.UpdatesPending())
            ConfereParcelasComDocumento(empresa, codigo);
        // The title is written first; the instalments and the apportionment written after it carry
        // its code.
        QueryCPR.ApplyUpdates();
        if (QueryCPRPg.UpdatesPending()) {
            // The count covers every listed instalment, so the new second instalment of three is
            // labelled "2 / 3".
            const int quantas = QueryCPRPg.RecordCount();
            for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next()) {
                // Rows loaded from the database already carry the title code and keep their label
                // and status; only new rows are completed here.
                if (campo(&QueryCPRPg, "cprpgcprcod")->AsInteger() != 0)
                    continue;
                QueryCPRPg.Edit();
                campo(&QueryCPRPg, "cprpgparc")
                    ->SetAsString(campo(&QueryCPRPg, "cprpgcod")->AsString() + QStringLiteral(" / ")
                                  + QString::number(quantas));
                campo(&QueryCPRPg, "cprpgcprcod")->SetAsInteger(codigo);
                // New instalments of a pending title are written with status P.
                if (pendente)
                    campo(&QueryCPRPg, "cprpgsta")->SetAsString(QStringLiteral("P"));
                QueryCPRPg.Post();
            }
            QueryCPRPg.ApplyUpdates();
        }
        if (QueryRateio.UpdatesPending()) {
            // Raised while the apportionment rows are rewritten and lowered again on both the
            // normal path and the failure path.
            m_preparando = true;
            for (QueryRateio.First(); !QueryRateio.Eof(); QueryRateio.Next()) {
                QueryRateio.Edit();
                // Every apportionment row is edited: the code is set only where it is still 0,
                // while the company is always rewritten from the title.
                if (campo(&QueryRateio, "rc_cprcod")->AsInteger() == 0)
                    campo(&QueryRateio, "rc_cprcod")->SetAsInteger(codigo);
                campo(&QueryRateio, "rc_cprempparcod")->SetAsInteger(empresa);
                if (campo(&QueryRateio, "rc_id")->AsInteger() == 0)
                    campo(&QueryRateio, "rc_id")
                        ->SetValue(RetornaValor(QStringLiteral("select nextval('seq_rateio_conta');")));
                QueryRateio.Post();
            }
            m_preparando = false;
            QueryRateio.ApplyUpdates();
        }
        // Documents are created only when the company does not use authorisation or the title is
        // not pending.
        if (!Direitos.usaAutorizacao || !pendente) {
            // In list order; an instalment that has its document already
            // (approved on the approval screen) keeps it. The instalment is
            // locked first, so an approval running at the same moment is
            // waited for and then seen.
            for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next()) {
                const int parcela = campo(&QueryCPRPg, "cprpgcod")->AsInteger();
                // The row lock waits for any approval holding this instalment, so the check below
                // sees that approval's document.
                RetornaValor(QStringLiteral("select cprpgsta from cprpg where cprpgcprempparcod = :0 and cprpgcprcod = "
                                            ":1 and cprpgcod = :2 for update"),
                             QVariantList{empresa, codigo, parcela});
                // An instalment already linked in cde keeps its document; the others get one
                // created.
                if (!ExisteRegistro(QStringLiteral("select 1 from cde where cdecprpgcprempparcod = :0 and "
                                                   "cdecprpgcprcod = :1 and cdecprpgcod = :2"),
                                    QVariantList{empresa, codigo, parcela}))
                    kv::GeraDocumentoParcelaPagar(empresa, codigo, parcela, true);
            }
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        m_preparando = false;
        // Any failure rolls back and rethrows; the caches keep their pending updates and
        // TelaDigitada puts the typed state back.
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
    // The caches are cleared only after the commit, so a rolled-back attempt can be applied again.
    QueryCPR.CommitUpdates();
    QueryCPRPg.CommitUpdates();
    QueryRateio.CommitUpdates();
    digitada.Gravada();
    // Reloading shows the title as stored, with its final instalment numbers, keys and statuses.
    AbreTitulo(codigo, empresa);
}
