#include "commercial/commissions/TFormCRTC.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"

#include <QApplication>

TFormCRTC *FormCRTC = nullptr;

namespace {

// A typed percentage; an empty field was set to "0" before. Text that is no
// number raises the run-time's conversion error.
kv::Decimal percentual(const TEdit *e)
{
    kv::Decimal v;
    if (kv::Decimal::tryParseBr(e->Text().trimmed(), &v))
        return v;
    return kv::Decimal::fromString(e->Text().trimmed());
}

} // namespace

TFormCRTC::TFormCRTC(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormCRTC"));
    SetCaption(QStringLiteral("Manutenção de Comissões por Tipo de Cobrança"));
    SetKeyPreview(true);
    resize(700, 520);

    TDMVen &dm = ModuloVendas();
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               53, 36);
    kv::PainelTituloEm(this, QStringLiteral("Comissões/Tipo de Cobrança"));
    StatusBar1 = kv::BarraEstadoEm(this, {150, 300});
    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    kv::RotuloEm(corpo, "Categoria de R.C.A.", 8, 4);
    PanelCodigo = new TPanel(corpo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 22, 200, 22);
    EditAux = new TEdit(PanelCodigo);
    EditAux->SetName(QStringLiteral("EditAux"));
    EditAux->SetVisible(false);
    EditRCADes = kv::CaixaDescricao(corpo, "EditRCADes", 212, 22, 400);

    GroupBox1 = new TGroupBox(corpo, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 50, 680, 100);
    Tipo = kv::CodigoComLookup(GroupBox1, "Edit1", "Tipo de Cobrança", 8, 8,
                               ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                               QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                                              "tcdes")));
    Tipo.botao->SetName(QStringLiteral("bbCE"));
    Tipo.descricao->SetName(QStringLiteral("EditCEDes"));
    Tipo.codigo->SetMaxLength(8);
    Edit1 = Tipo.codigo;
    const auto campo = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 50);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 66, 90, 22);
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), true, false); };
        return e;
    };
    Edit2 = campo("Edit2", "% Comissão", 8);
    Edit3 = campo("Edit3", "% Desconto", 106);
    Edit4 = campo("Edit4", "% Dedução", 204);
    Edit4->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, Edit4->Text(), true, false);
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
        }
    };
    Tipo.botao->OnClick = [this](TObject *s) {
        if (Tipo.lookup->ExecutarLookup(s))
            TipoEscolhido();
    };

    DBGrid1 = kv::GradeEm(corpo, "DBGrid1", &dm.DsCRTC, 8, 156, 680, 280,
                          {{"crtctccod", "Tipo de Cobrança"},
                           {"CrtctcDes", "Descrição"},
                           {"crtcperccom", "% Comissão"},
                           {"crtcpercdesc", "% Desconto"},
                           {"crtcpercded", "% Dedução"}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->OnDblClick = [this](TObject *) {
        if (m_alterando && ModuloVendas().QueryCRTC.Active() && !ModuloVendas().QueryCRTC.IsEmpty())
            PreencheDaBusca(&ModuloVendas().DsCRTC, {Edit1}, false, {QStringLiteral("crtctccod")});
    };

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(88); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
    };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    estado(false);
    tbAlterar->SetEnabled(false);
}

TFormCRTC::~TFormCRTC()
{
    // Closed without the close question (the program ending): what was not
    // saved is dropped.
    if (DMVen && DMVen->QueryCRTC.Active()) {
        DMVen->QueryCRTC.CancelUpdates();
        DMVen->QueryCRTC.Close();
    }
    if (FormCRTC == this)
        FormCRTC = nullptr;
}

void TFormCRTC::estado(bool alterando)
{
    m_alterando = alterando;
    tbAlterar->SetEnabled(!alterando && m_categoria > 0);
    tbGravar->SetEnabled(alterando);
    tbSair->SetEnabled(!alterando);
    tbBuscar->SetEnabled(!alterando);
    HabilitarControles({Edit1, Edit2, Edit3, Edit4}, alterando, alterando ? clWindow : clBtnFace);
    HabilitarControles({Tipo.descricao}, alterando, alterando ? clInfoBk : clBtnFace);
    HabilitarControlesSemCor({Tipo.botao}, alterando);
    for (QLabel *l : GroupBox1->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        l->setEnabled(alterando);
    limpaEntrada();
    if (alterando)
        kv::MostraTextoEstado(this, QStringLiteral("Alterando"), false);
    else
        MostraEstado(&ModuloVendas().DsCRTC, this);
}

void TFormCRTC::limpaEntrada()
{
    for (TEdit *e : {Edit1, Tipo.descricao, Edit2, Edit3, Edit4})
        e->SetText(QString());
}

void TFormCRTC::tbBuscarClick(TObject *)
{
    if (!Localiza(nullptr, {EditAux}, {EditRCADes},
                  QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes"), false, true, true))
        return;
    EscolheCategoria(StrToInt(EditAux->Text().trimmed()));
}

void TFormCRTC::EscolheCategoria(int codigo)
{
    m_categoria = codigo;
    EditAux->SetText(QString::number(codigo));
    EditRCADes->SetText(RetornaValor(QStringLiteral("select crdes from cr where crcod = :0"), codigo).toString());
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
    TQuery &q = ModuloVendas().QueryCRTC;
    q.Close();
    q.Params[0].SetAsInteger(codigo);
    q.Params[1].SetAsInteger(CodigoEmpresa);
    q.Open();
    tbAlterar->SetEnabled(true);
    MostraEstado(&ModuloVendas().DsCRTC, this);
}

void TFormCRTC::tbAlterarClick(TObject *)
{
    if (m_categoria <= 0)
        return;
    estado(true);
    Edit1->SetFocus();
}

void TFormCRTC::TipoEscolhido()
{
    const QString tipo = Edit1->Text().trimmed();
    if (!m_alterando || tipo.isEmpty())
        return;
    TQuery &q = ModuloVendas().QueryCRTC;
    if (!q.Locate(QStringLiteral("crtctccod"), StrToInt(tipo)))
        return;
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        Edit2->SetText(q.FieldByName(QStringLiteral("crtcperccom"))->AsDecimal().format(u"0.##"));
        Edit3->SetText(q.FieldByName(QStringLiteral("crtcpercdesc"))->AsDecimal().format(u"0.##"));
        Edit4->SetText(q.FieldByName(QStringLiteral("crtcpercded"))->AsDecimal().format(u"0.##"));
        Edit2->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        q.Delete();
    limpaEntrada();
}

void TFormCRTC::ArmazenaEntrada()
{
    if (!m_alterando)
        return;
    if (Edit1->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        Edit1->SetFocus();
        return;
    }
    for (TEdit *e : {Edit2, Edit3, Edit4})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));
    const int tipo = StrToInt(Edit1->Text().trimmed());
    const kv::Decimal comissao = percentual(Edit2), desconto = percentual(Edit3), deducao = percentual(Edit4);
    TQuery &q = ModuloVendas().QueryCRTC;
    if (q.Locate(QStringLiteral("crtctccod"), tipo))
        q.Edit();
    else
        q.Append();
    q.FieldByName(QStringLiteral("crtcempparcod"))->SetAsInteger(CodigoEmpresa);
    q.FieldByName(QStringLiteral("crtccrcod"))->SetAsInteger(m_categoria);
    q.FieldByName(QStringLiteral("crtctccod"))->SetAsInteger(tipo);
    q.FieldByName(QStringLiteral("crtcperccom"))->SetAsDecimal(comissao);
    q.FieldByName(QStringLiteral("crtcpercdesc"))->SetAsDecimal(desconto);
    q.FieldByName(QStringLiteral("crtcpercded"))->SetAsDecimal(deducao);
    q.Post();
    limpaEntrada();
    Edit1->SetFocus();
}

bool TFormCRTC::tbGravarClick(TObject *)
{
    TQuery &q = ModuloVendas().QueryCRTC;
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Tipo de Cobrança para o R.C.A.: ") + EditRCADes->Text(), 4);
        return false;
    }
    try {
        // The transaction spans the apply only, and a failure is told.
        GravaDados(&ModuloVendas().DsCRTC);
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
        return false;
    }
    estado(false);
    return true;
}

void TFormCRTC::desiste()
{
    TQuery &q = ModuloVendas().QueryCRTC;
    q.CancelUpdates();
    q.Close();
    q.Open();
    estado(false);
}

void TFormCRTC::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (!m_alterando)
            Close();
        else if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
            desiste();
    } else if (Key == VK_F1) {
        Key = 0;
        Application().HelpContext(88);
    }
}

void TFormCRTC::FormKeyPress(TObject *Sender, QChar &Key)
{
    if (QApplication::focusWidget() == Edit4)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormCRTC::FormCloseQuery(TObject *, bool &CanClose)
{
    if (!m_alterando)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        // A refused or failed save keeps the screen open with its rows.
        CanClose = tbGravarClick(this);
        break;
    case 7:
        desiste();
        break;
    default:
        CanClose = false;
    }
}

void TFormCRTC::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (DMVen)
        DMVen->QueryCRTC.Close();
    TFormBase::FormClose(Sender, Action);
}
