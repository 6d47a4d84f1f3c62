/*
 * Runs the regional register on FormCadastroPlano, using the sales module's DsReg and the settings
 * from membroReg. DBEdit1 holds the supervisor's code (regfunparcod), and its enter, change, key
 * and exit handlers call the shared code-field routines. Whenever a supervisor is validated on
 * exit or chosen from the list, nomeiaRegional builds the regional's shown name. That name is also
 * the text DescricaoExcluida returns for delete confirmations.
 */
#include "registers/TFormReg.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"

TFormReg *FormReg = nullptr;

namespace {

// Only a supervisor (function 'SP') who heads no regional qualifies.
const char *const kSqlSupervisorCodigo =
    R"(select pardes as Descrição from func join par join fun on (funparcod=parcod) and (funparcod = :0) and (funparcod not in (select regfunparcod from reg where regfunparcod=funparcod)) on funcsigla='SP' and funccod=funfunccod)";
// The same rule as the code query, but matched by a name pattern, returning the code, the name and
// the CPF.
const char *const kSqlSupervisorBusca =
    R"(select funparcod,pardes as Descrição,parcnpjcpf as CPF from func join par join fun on (funparcod=parcod) and (pardes like :0) and (funparcod not in (select regfunparcod from reg where regfunparcod=funparcod)) on funcsigla='SP' and funccod=funfunccod order by pardes)";

// The search and the listing show each regional as 'REGIONAL ' plus its supervisor's name, cast to
// varchar(254). The search matches against that built text, and help context 59 is used.
kv::MembroCadastroPlano membroReg()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Regionais");
    m.ajuda = 59;
    m.campoDescricao = QStringLiteral("regfunparcod");
    m.rotuloCampo = QStringLiteral("Supervisor");
    m.palavraConfirmacao = QStringLiteral("a Regional");
    m.sqlBusca = QStringLiteral(
        R"(select regcod,cast(('REGIONAL'||' '||pardes) as varchar(254)) as Descrição from reg,par where ('REGIONAL'||' '||pardes) like :0 and parcod=regfunparcod order by Descrição)");
    m.tituloListagem = QStringLiteral("Regionais");
    m.sqlListagem = QStringLiteral(
        R"(select regcod,cast(('REGIONAL'||' '||pardes) as varchar(254)) as Descrição from reg,par where parcod=regfunparcod order by Descrição)");
    return m;
}

// Builds a display-only edit of height 22 that the Tab key skips.
TEdit *nomeSomenteLeitura(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    return e;
}

} // namespace

TFormReg::TFormReg(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsReg, membroReg())
{
    SetName(QStringLiteral("FormReg"));
    DBEdit1->SetBounds(8, 98, 60, 22);
    DBEdit1->SetMaxLength(4);
    bbSup = new TBitBtn(this);
    bbSup->SetName(QStringLiteral("bbSup"));
    bbSup->SetHint(QStringLiteral("Listagem de Supervisores"));
    bbSup->SetBounds(72, 98, 24, 22);
    // The list button starts disabled.
    bbSup->setEnabled(false);
    EditSupDes = nomeSomenteLeitura(this, "EditSupDes", 100, 98, 300);
    EditRegDes = nomeSomenteLeitura(this, "EditRegDes", 8, 130, 392);

    DBEdit1->OnEnter = [this](TObject *s) { DBEdit1Enter(s); };
    DBEdit1->OnExit = [this](TObject *s) { DBEdit1Exit(s); };
    DBEdit1->OnChange = [this](TObject *s) { DBEdit1Change(s); };
    DBEdit1->OnKeyPress = [this](TObject *s, QChar &k) { DBEdit1KeyPress(s, k); };
    bbSup->OnClick = [this](TObject *s) { bbSupClick(s); };
    resize(480, 190);
}

QString TFormReg::DescricaoExcluida() const
{
    return EditRegDes->Text();
}

void TFormReg::nomeiaRegional()
{
    // For example, the supervisor "ANA" gives "REGIONAL ANA".
    EditRegDes->SetText(QStringLiteral("REGIONAL ") + EditSupDes->Text());
}

void TFormReg::DBEdit1Enter(TObject *Sender)
{
    EntraCampo(Sender);
    SaiCampoCodigo(DBEdit1, {EditSupDes, EditRegDes});
}

void TFormReg::DBEdit1Change(TObject *)
{
    VerificaCodigoAlterado(DBEdit1, {EditSupDes, EditRegDes});
}

void TFormReg::DBEdit1KeyPress(TObject *, QChar &Key)
{
    EspacoBusca(DBEdit1, Key, Fonte()->DataSet(), bbSup);
}

void TFormReg::DBEdit1Exit(TObject *Sender)
{
    SaiCampo(Sender);
    TDataSet *ds = Fonte()->DataSet();
    // Outside edit or insert, leaving the field checks nothing.
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        return;
    // The code is compared without its leading zeros, so "0012" against a remembered "12" counts
    // as unchanged. In that case the shown texts are kept rather than looked up again.
    if (TiraZerosEsquerda(DBEdit1->Text()) != CodigoLembrado) {
        // The regional name is rebuilt only when ValidaCodigo accepts the supervisor.
        if (ValidaCodigo(Fonte(), DBEdit1, {EditSupDes}, QString::fromUtf8(kSqlSupervisorCodigo),
                         QString::fromUtf8(kSqlSupervisorBusca), bbSup, false, true))
            nomeiaRegional();
    } else {
        GuardaTextos(kv::Edits({EditSupDes, EditRegDes}), QStringLiteral("p"));
        LembrarCodigo = true;
    }
}

void TFormReg::bbSupClick(TObject *)
{
    // Choosing a supervisor from the list also renames the regional.
    if (Localiza(Fonte(), {DBEdit1}, {EditSupDes}, QString::fromUtf8(kSqlSupervisorBusca), true, false, true))
        nomeiaRegional();
}
