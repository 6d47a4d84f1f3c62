/*
 * Sets up the three cached CT-e queries and wires their events. Opening or scrolling the CT-e
 * reopens its key row and instalments on the CT-e's code. New records take their defaults from the
 * module's clock, and each post checks the required fields and stamps the user and the moment. A
 * new CT-e keeps ctecod 0 until its BeforePost draws the code from the sequence, after the
 * required-field check. An instalment whose due date is before the CT-e's emission date is
 * refused. No update is applied here; the owner applies them.
 */
#include "dfe/cte/app/TDMCTe.h"

#include "dfe/cte/app/InstrucoesCTe.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"

namespace {

// One row of the label table: the column, the caption shown, and whether the field is required,
// which the required-field check then enforces.
struct Rotulo {
    const char *coluna;
    const char *rotulo;
    bool obrigatorio;
};

// The labels the screens and the required-field messages show.
constexpr Rotulo RotulosCTe[] = {
    {"ctecod", "Código", false},
    {"cteempparcod", "Empresa", true},
    {"ctenum", "Número", false},
    {"cteserie", "Série", false},
    {"ctesta", "Status", false},
    {"ctedtemi", "Dt. Emi.", true},
    {"ctedtsai", "Dt. Saída", true},
    {"ctehrsai", "Hora Saída", false},
    {"cteopnfcod", "Operação", true},
    {"ctetipoemissao", "Tipo Emissão", false},
    {"ctemodelo", "Modelo", false},
    {"ctevl", "Valor", false},
    {"cteobs", "Observação", false},
    {"ctecstcod", "CST", true},
    {"ctepercredbcicms", "% Red. BC.", false},
    {"ctevlicms", "Vl ICMS", false},
    {"ctebcicms", "Base ICMS", false},
    {"ctealiqicms", "Aliq. ICMS", false},
    {"cteplpgcod", "Plano de Pagamento", false},
    {"ctecfopcod", "CFOP", true},
    {"ctedestparcod", "Cliente", true},
    {"ctesegparcod", "Seguradora", false},
    {"cterespseguro", "Resp. Seguro", true},
    {"ctevlmerc", "Vl. Mercadorias", false},
};

// The columns shown with two decimals, and zeroed on each new CT-e.
constexpr const char *MoedaCTe[] = {"ctevl", "ctepercredbcicms", "ctevlicms", "ctebcicms", "ctealiqicms", "ctevlmerc"};

// Looks the column up by name from a Latin-1 literal, because the tables hold plain C strings.
TField *campo(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// Gives a query its name, the vuzov database, its statement and its update statements. Cached
// updates keep every change in the dataset until the owner applies them. With AutoEdit off, typing
// in a bound control does not start an edit; the screen has to call Insert or Edit.
void preparaQuery(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, const char *insere,
                  const char *altera, const char *exclui, TDataSource &fonte)
{
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    us.InsertSQL.SetText(QString::fromLatin1(insere));
    us.ModifySQL.SetText(QString::fromLatin1(altera));
    us.DeleteSQL.SetText(QString::fromLatin1(exclui));
    fonte.SetDataSet(&q);
    fonte.AutoEdit = false;
}

// The creation or the change user and moment of a row being posted.
void marcaUsuario(TDataSet *ds, const char *prefixo, const QDateTime &agora)
{
    // Inserting writes the creation columns and editing writes the change columns. For example,
    // "cte" gives ctecadusuparcod and ctecadhorario on an insert, and ctealtusuparcod and
    // ctealthorario on an edit.
    const bool inserindo = ds->State() == dsInsert;
    const QString p = QString::fromLatin1(prefixo) + (inserindo ? QStringLiteral("cad") : QStringLiteral("alt"));
    ds->FieldByName(p + QStringLiteral("usuparcod"))->SetAsInteger(CodigoUsuario);
    ds->FieldByName(p + QStringLiteral("horario"))->SetAsDateTime(agora);
}

} // namespace

// Relogio starts as the system clock, so every default and stamp comes from one replaceable
// source.
TDMCTe::TDMCTe(QObject *AOwner) : QObject(AOwner), Relogio([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QString());
    using namespace kv::cteapp;
    preparaQuery(QCTe, "QCTe", QStringLiteral("select * from cte where ctecod = :0"), UpdCTe, InsereCTe, AlteraCTe,
                 ExcluiCTe, DsCTe);
    preparaQuery(QCTeXML, "QCTeXML",
                 QStringLiteral("select %1 from ctexml where ctexmlctecod = :0").arg(QLatin1String(ColunasCTeXML)),
                 UpdCTeXML, InsereCTeXML, AlteraCTeXML, ExcluiCTeXML, DsCTeXML);
    preparaQuery(QCTePlpg, "QCTePlpg",
                 QStringLiteral("select  cteplpg.*,tcdes from cteplpg join tc on tccod = cteplpgtccod "
                                "where cteplpgctecod = :0 order by cteplpgparc"),
                 UpdCTePlpg, InsereCTePlpg, AlteraCTePlpg, ExcluiCTePlpg, DsCTePlpg);

    // Runs on every open, because the fields are created then. It sets the captions, the required
    // flags, the number formats and the date masks.
    QCTe.AfterOpen = [](TDataSet *ds) {
        for (const Rotulo &r : RotulosCTe) {
            TField *f = campo(ds, r.coluna);
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
            f->SetRequired(r.obrigatorio);
        }
        for (const char *c : MoedaCTe)
            campo(ds, c)->SetDisplayFormat(QStringLiteral("#,##0.00"));
        campo(ds, "ctedtemi")->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        campo(ds, "ctedtsai")->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
        campo(ds, "cteplpgcod")->SetTag(1);
        campo(ds, "ctetccod")->SetTag(1);
    };
    QCTePlpg.AfterOpen = [](TDataSet *ds) { campo(ds, "cteplpgv")->SetDisplayFormat(QStringLiteral("#,##0.00")); };
    QCTe.OnNewRecord = [this](TDataSet *ds) { QCTeNewRecord(ds); };
    QCTe.BeforePost = [this](TDataSet *ds) { QCTeBeforePost(ds); };
    QCTe.AfterScroll = [this](TDataSet *ds) { QCTeAfterScroll(ds); };
    // Wraps the labelling handler copied from above, so an open labels the fields and then reopens
    // the key row and instalments. This must stay after that first assignment, or the captured
    // handler would be empty.
    QCTe.AfterOpen = [after = QCTe.AfterOpen, this](TDataSet *ds) {
        after(ds);
        QCTeAfterScroll(ds);
    };
    QCTeXML.OnNewRecord = [this](TDataSet *ds) { QCTeXMLNewRecord(ds); };
    QCTeXML.BeforePost = [this](TDataSet *ds) { QCTeXMLBeforePost(ds); };
    QCTePlpg.BeforePost = [this](TDataSet *ds) { QCTePlpgBeforePost(ds); };
}

TDMCTe::~TDMCTe() = default;

QDateTime TDMCTe::agora() const
{
    return Relogio();
}

void TDMCTe::Abrir(int Codigo)
{
    QCTe.Close();
    QCTe.Params[0].SetAsInteger(Codigo);
    QCTe.Open();
}

bool TDMCTe::TemNumeracao() const
{
    // A CT-e counts as numbered only once ctenum is above 0. An entered CT-e keeps 0.
    return QCTe.Active() && !QCTe.IsEmpty() && campo(&QCTe, "ctenum")->AsInteger() > 0;
}

bool TDMCTe::EnviadoReceita() const
{
    // Blank text counts as no protocol, because it is trimmed before the test. The same holds for
    // the voiding and cancellation protocols below.
    return QCTeXML.Active() && !QCTeXML.IsEmpty()
           && !campo(&QCTeXML, "ctexml_infprot_nprot")->AsString().trimmed().isEmpty();
}

bool TDMCTe::Inutilizado() const
{
    return QCTeXML.Active() && !QCTeXML.IsEmpty()
           && !campo(&QCTeXML, "ctexml_infinut_nprot")->AsString().trimmed().isEmpty();
}

bool TDMCTe::CancelamentoRegistrado() const
{
    return QCTeXML.Active() && !QCTeXML.IsEmpty()
           && !campo(&QCTeXML, "ctexml_infcanc_nprot")->AsString().trimmed().isEmpty();
}

void TDMCTe::QCTeNewRecord(TDataSet *DataSet)
{
    // ctecod stays 0 until the post draws the real code.
    campo(DataSet, "ctecod")->SetAsInteger(0);
    for (const char *c : MoedaCTe)
        campo(DataSet, c)->SetAsInteger(0);
    campo(DataSet, "ctemodelo")->SetAsString(QStringLiteral("57"));
    campo(DataSet, "ctesta")->SetAsString(QStringLiteral("AA"));
    const QDateTime agora = this->agora();
    // Emission and departure dates and the departure time all come from one reading of the clock,
    // so they agree.
    campo(DataSet, "ctedtemi")->SetAsDate(agora.date());
    campo(DataSet, "ctedtsai")->SetAsDate(agora.date());
    campo(DataSet, "ctehrsai")->SetAsTime(agora.time());
}

void TDMCTe::QCTeBeforePost(TDataSet *DataSet)
{
    // The check comes first: a refused post leaves before nextval, so it uses up no sequence
    // value.
    VerificarCamposObrigatorios(&DsCTe);
    if (DataSet->State() == dsInsert) {
        campo(DataSet, "ctecod")->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('cte_ctecod_seq')")).toInt());
        // A new CT-e is stored entered and unnumbered, with number 0 and series "0".
        campo(DataSet, "ctenum")->SetAsInteger(0);
        campo(DataSet, "cteserie")->SetAsString(QStringLiteral("0"));
    }
    marcaUsuario(DataSet, "cte", agora());
}

void TDMCTe::QCTeAfterScroll(TDataSet *DataSet)
{
    // With no current row the code is 0. Both child queries are still reopened on it instead of
    // staying on the previous CT-e's code.
    const int codigo = DataSet->IsEmpty() ? 0 : campo(DataSet, "ctecod")->AsInteger();
    for (TQuery *q : {&QCTeXML, &QCTePlpg}) {
        q->Close();
        q->Params[0].SetAsInteger(codigo);
        q->Open();
    }
}

void TDMCTe::QCTeXMLNewRecord(TDataSet *DataSet)
{
    campo(DataSet, "ctexmlctecod")->SetAsInteger(0);
}

void TDMCTe::QCTeXMLBeforePost(TDataSet *DataSet)
{
    VerificarCamposObrigatorios(&DsCTeXML);
    marcaUsuario(DataSet, "ctexml", agora());
}

void TDMCTe::QCTePlpgBeforePost(TDataSet *DataSet)
{
    TField *vencimento = campo(DataSet, "cteplpgdtvenc");
    // Only checked while a CT-e is open. The test is strictly earlier, so a due date on the
    // emission day itself passes, while one a day before it is refused.
    if (QCTe.Active() && !QCTe.IsEmpty() && vencimento->AsDate() < campo(&QCTe, "ctedtemi")->AsDate())
        throw TExcecaoDataSet(QStringLiteral("A data de Vencimento deve ser maior que a data de emissão"), vencimento,
                              true);
}
