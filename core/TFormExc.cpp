/*
 * Keeps a registry of deletion routines keyed by lower-case origin and runs the confirm-deletion
 * dialog that feeds them. FormShow clears the observation and lowercases Origem. Confirmar checks
 * the reason and a fifteen-character observation, then reads the current row's key from Fonte by
 * origin. It calls the registered Excluir (inside a locked transaction for counter orders) and
 * then the registered Atualizar. A routine's failure becomes a message followed by Abort; the
 * reason lookup takes its statements from SqlMotivoExclusao.
 */
#include "core/TFormExc.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <map>

namespace {

std::map<QString, kv::RotinaExclusao> &registro()
{
    // A function-local static is built on first call, so subsystems registering at start-up never
    // meet an unconstructed map.
    static std::map<QString, kv::RotinaExclusao> rotinas;
    return rotinas;
}

// The reason kind ("P" orders, "C" loadings, "L" cash movements) of an origin.
QChar tipoMotivo(const QString &origem)
{
    // e.g. "formpc2" gives 'P', "formcar" gives 'C' and any unlisted origin a null QChar, which
    // SqlMotivoExclusao turns into an empty statement.
    static const QStringList pedidos{"formpv", "formpc", "formpc2", "formpvbalcao", "formpvserv"};
    static const QStringList cargas{"formcar", "formcarpv"};
    if (pedidos.contains(origem))
        return QLatin1Char('P');
    if (cargas.contains(origem))
        return QLatin1Char('C');
    if (origem == QLatin1String("formlanccx"))
        return QLatin1Char('L');
    return QChar();
}

// The origins whose deletion another subsystem carries out; any other origin
// deletes nothing here.
bool origemComRotina(const QString &origem)
{
    // Only these origins reach exclui; "formpc" and "formpc2" have a reason kind but are not in
    // this list.
    static const QStringList origens{"formpv", "formpvbalcao", "formcar", "formcarpv", "formlanccx", "formpvserv"};
    return origens.contains(origem);
}

// Order and service-order deletions report a fixed text; the loading and
// cash services their own message.
bool mensagemPropria(const QString &origem)
{
    // For these three the routine's exception text reaches the user; every other origin shows the
    // fixed text.
    return origem == QLatin1String("formcar") || origem == QLatin1String("formcarpv")
           || origem == QLatin1String("formlanccx");
}

int inteiroDoCampo(TDataSet *ds, const char *nome)
{
    // A null dataset or a missing field gives 0, the key of a row that has none.
    TField *f = ds ? ds->FindField(QLatin1String(nome)) : nullptr;
    return f ? f->AsInteger() : 0;
}

} // namespace

namespace kv {

void RegistraExclusao(const QString &origem, RotinaExclusao rotina)
{
    // Registering an origin twice replaces the earlier routine; keys are lowered so "FormPV" and
    // "formpv" share one entry.
    registro()[origem.toLower()] = std::move(rotina);
}

void RetiraExclusao(const QString &origem)
{
    // Erasing an origin that was never registered does nothing.
    registro().erase(origem.toLower());
}

QString SqlMotivoExclusao(const QString &origem, quint8 tipo)
{
    // e.g. origin "FormCar" with tipo 2 lowers to "formcar", kind 'C', and gives the search
    // statement filtered by tmettme='C'; any tipo other than 1 or 2 gives an empty string.
    const QChar t = tipoMotivo(origem.toLower());
    if (t.isNull())
        return QString();
    if (tipo == 1)
        return QStringLiteral("select tmedes from tme where tmecod = :0 and tmettme='%1'").arg(t);
    if (tipo == 2)
        return QStringLiteral("select tmecod,tmedes from tme where tmedes like :0 and tmettme='%1' order by tmedes;")
            .arg(t);
    return QString();
}

} // namespace kv

TFormExc::TFormExc(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormExc"));
    SetCaption(QStringLiteral("Confirma Exclusão"));
    SetKeyPreview(true);
    SetBounds(0, 0, 460, 300);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetBounds(0, 0, 460, 40);
    ToolButton5 = new TToolButton(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("&Confirmar"),
                                  QStringLiteral("Confirma Exclusão"), 14);
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                              QStringLiteral("Conteúdo de Ajudas"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("Cancela&r"),
                             QStringLiteral("Cancela Exclusão"), 15);

    Panel5 = new TPanel(this, QStringLiteral("Confirmação de Exclusão [v25.09.17.01]"));
    Panel5->SetName(QStringLiteral("Panel5"));
    Panel5->SetBounds(0, 40, 460, 24);

    auto *rotulo = new TLabel(this, QStringLiteral("Motivo"));
    rotulo->SetBounds(10, 72, 60, 16);
    EditMot = new TEdit(this);
    EditMot->SetName(QStringLiteral("EditMot"));
    EditMot->SetBounds(10, 90, 60, 22);
    bbMot = new TButton(this, QStringLiteral("..."));
    bbMot->SetName(QStringLiteral("bbMot"));
    bbMot->SetHint(QStringLiteral("Listagem de Motivos de Exclusão"));
    bbMot->SetBounds(72, 90, 24, 22);
    EditMotDes = new TEdit(this);
    EditMotDes->SetName(QStringLiteral("EditMotDes"));
    EditMotDes->SetReadOnly(true);
    EditMotDes->SetCharCase(ecUpperCase);
    EditMotDes->SetColor(clInfoBk);
    EditMotDes->SetBounds(100, 90, 350, 22);

    GroupBox1 = new TGroupBox(this, QStringLiteral("Observação"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(10, 120, 440, 170);
    Memo1 = new TMemo(GroupBox1);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetBounds(8, 20, 424, 140);
    Memo1->OnEnter = [](TObject *s) { EntraCampo(s); };
    Memo1->OnExit = [](TObject *s) { SaiCampo(s); };

    // The binder gives the reason field the code-field rules: remembered
    // code, descriptions cleared on change, checked on exit only when
    // changed, Space for the search, digits only.
    LookupMot = new TCriadorLookup(EditMot, {EditMotDes}, bbMot, [this](QObject *, quint8 tipo, QString &sql) {
        const QString texto = kv::SqlMotivoExclusao(Origem, tipo);
        // An empty statement leaves sql as the binder passed it.
        if (!texto.isEmpty())
            sql = texto;
    });

    ToolButton5->OnClick = [this](TObject *s) { ToolButton5Click(s); };
    tbSair->OnClick = [this](TObject *s) { tbSairClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(0); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
}

TFormExc::~TFormExc() = default;

void TFormExc::FormShow(TObject *)
{
    Memo1->Clear();
    // Lowered on each show so the caller may set Origem in any case and still match the registry's
    // keys.
    Origem = Origem.toLower();
}

void TFormExc::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    switch (Key) {
    case VK_ESCAPE:
        // Abort ends the handler when the user does not confirm, so Close runs only after
        // confirmation; Up and Down move the focus to the previous and next control.
        if (!kv::confirmaDesistencia())
            Abort();
        Close();
        break;
    case VK_UP:
        SelectNext(false);
        break;
    case VK_DOWN:
        SelectNext(true);
        break;
    case VK_F1:
        ::Application().HelpContext(0);
        break;
    default:
        break;
    }
}

void TFormExc::FormPaint(TObject *)
{
    TrazMensagemFrente(nullptr);
}

void TFormExc::tbSairClick(TObject *)
{
    if (kv::confirmaDesistencia())
        Close();
}

TExclusao TFormExc::dadosExclusao() const
{
    TExclusao dados;
    dados.Origem = Origem.toLower();
    // toInt gives 0 for text that is not a whole number; ToolButton5Click validates the field
    // before this runs.
    dados.Motivo = EditMot->Text().toInt();
    dados.Observacao = Memo1->Text();
    dados.Empresa = CodigoEmpresa;
    dados.Fonte = Fonte;
    TDataSet *ds = Fonte ? Fonte->DataSet() : nullptr;
    const QString &o = dados.Origem;
    // Each origin reads its own key fields from the current row; "formpvserv" fills only Codigo,
    // and unlisted origins keep both keys at 0.
    if (o == QLatin1String("formpv") || o == QLatin1String("formpvbalcao")) {
        dados.Codigo = inteiroDoCampo(ds, "pvcod");
        dados.EmpresaDocumento = inteiroDoCampo(ds, "pvempparcod");
    } else if (o == QLatin1String("formlanccx")) {
        dados.Codigo = inteiroDoCampo(ds, "cxmvcod");
        dados.EmpresaDocumento = inteiroDoCampo(ds, "cxmvempparcod");
    } else if (o == QLatin1String("formpvserv")) {
        dados.Codigo = inteiroDoCampo(ds, "servcod");
    } else if (o == QLatin1String("formcar") || o == QLatin1String("formcarpv")) {
        dados.Codigo = inteiroDoCampo(ds, "carcod");
        dados.EmpresaDocumento = inteiroDoCampo(ds, "carempparcod");
    }
    return dados;
}

void TFormExc::excluiPedidoBalcao(const TExclusao &dados, const kv::RotinaExclusao &rotina)
{
    // The order, the count of the loading's other orders and the loading's
    // mark are one unit: the loading row is locked first, so two workstations
    // deleting the last two orders of a loading see each other's deletion.
    TControleTransacao::IniciarTransacao(this);
    try {
        // The order's loading is read before Excluir runs, so the lookup sees the order as it was
        // before deletion.
        const int carga = RetornaValor(QStringLiteral("select pvcarcod from pv where pvcod = :0 and pvempparcod = :1 "),
                                       QVariantList{dados.Codigo, dados.EmpresaDocumento})
                              .toInt();
        // 0 means the order is in no loading, so there is nothing to lock or mark.
        if (carga > 0)
            RetornaValor(QStringLiteral("select carcod from car where carcod = :0 and carempparcod = :1 for update"),
                         QVariantList{carga, dados.EmpresaDocumento});
        rotina.Excluir(dados);
        if (carga > 0) {
            // e.g. loading 7 with orders 10 and 11: deleting 10 counts order 11 and leaves the
            // loading alone. Deleting 11 once 10 no longer points at 7 counts 0 and marks loading
            // 7 'EX' with the reason and the current employee.
            const int outros = RetornaValor(QStringLiteral("select count(pvcod) from pv where pvcarcod = :0 and "
                                                           "pvcod <> :1 and pvempparcod = :2"),
                                            QVariantList{carga, dados.Codigo, dados.EmpresaDocumento})
                                   .toInt();
            if (outros <= 0)
                ExecutaSQL(QStringLiteral("update car set carsta='EX',cartmecod=:0,caraltusuparcod=:1,"
                                          "caralthorario=now(),caracao='EXCLUSÃO' where carcod=:2 and "
                                          "carempparcod=:3"),
                           QVariantList{dados.Motivo, FuncionarioUsuario(), carga, dados.EmpresaDocumento});
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}

void TFormExc::exclui(const TExclusao &dados)
{
    const auto it = registro().find(dados.Origem);
    // An unregistered origin, or one registered without Excluir, shows the message and aborts, so
    // nothing after the call in ToolButton5Click runs.
    if (it == registro().end() || !it->second.Excluir) {
        Mensagem(QStringLiteral("A exclusão de \"%1\" ainda não está disponível nesta versão do Kelvora.")
                     .arg(dados.Origem),
                 4);
        Abort();
    }
    try {
        // Only counter orders go through the locked transaction; the other origins call their
        // routine directly.
        if (dados.Origem == QLatin1String("formpvbalcao"))
            excluiPedidoBalcao(dados, it->second);
        else
            it->second.Excluir(dados);
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(mensagemPropria(dados.Origem) ? e.message() : QStringLiteral("Problema na exclusão!"), 4);
        // After the message, Abort keeps the dialog from reporting success or setting its result.
        Abort();
    }
}

void TFormExc::ToolButton5Click(TObject *)
{
    if (EditMot->Text().isEmpty()) {
        Mensagem(QStringLiteral("Informe o motivo da exclusão."), 4);
        EditMot->SetFocus();
        return;
    }
    // The reason's code field takes digits and a comma: "1,2" is no reason,
    // never reason 0.
    try {
        // Only the check matters here; dadosExclusao reads the value again. A failure is shown
        // through TratarExcecaoEdit and the dialog stays open.
        kv::InteiroDoControle(EditMot, QStringLiteral("Motivo"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // The length counts every character, spaces included: 14 characters are refused, 15 accepted.
    if (Memo1->Text().size() < 15) {
        Mensagem(QStringLiteral("Informe a observação da exclusão com no mínimo 15 caracteres."), 4);
        Memo1->SetFocus();
        return;
    }
    const TExclusao dados = dadosExclusao();
    // Origins outside origemComRotina skip exclui; the success message, mrOk and any registered
    // Atualizar still follow.
    if (origemComRotina(dados.Origem))
        exclui(dados);
    Mensagem(QStringLiteral("Exclusão efetuada."), 8);
    SetModalResult(mrOk);
    const auto it = registro().find(dados.Origem);
    // The refresh runs after the result is set, and only when the origin's routine has an
    // Atualizar.
    if (it != registro().end() && it->second.Atualizar)
        it->second.Atualizar(dados);
}
