#include "commercial/commissions/TFormCRCE.h"

#include "commercial/commissions/RegrasComissao.h"
#include "commercial/commissions/TDMComissao.h"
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

#include <QApplication>

TFormCRCE *FormCRCE = nullptr;

namespace {

QVariant codigoOuNulo(const TEdit *e)
{
    const QString t = e->Text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(StrToInt(t));
}

} // namespace

TFormCRCE::TFormCRCE(QWidget *parent) : TFormBase(parent), m_dm(std::make_unique<TDMComissao>())
{
    SetName(QStringLiteral("FormCRCE"));
    SetCaption(QStringLiteral("Manutenção de Comissões"));
    SetKeyPreview(true);
    resize(900, 600);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               53, 36);
    kv::PainelTituloEm(this, QStringLiteral("MANUTENÇÃO DE COMISSÕES [v21.08.18.01]"));
    StatusBar1 = kv::BarraEstadoEm(this, {150, 300});

    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    kv::RotuloEm(corpo, "Categoria de R.C.A.", 8, 4);
    PanelCodigo = new TPanel(corpo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 22, 200, 22);
    EditCatCom = new TEdit(PanelCodigo);
    EditCatCom->SetName(QStringLiteral("EditCatCom"));
    EditCatCom->SetVisible(false);
    EditRCADes = kv::CaixaDescricao(corpo, "EditRCADes", 212, 22, 400);

    GroupBox1 = new TGroupBox(corpo, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 50, 880, 130);
    const auto lookup = [this](const char *nome, const char *rotulo, int x, int y, const char *botao,
                               const char *descricao, const char *porCodigo, const char *busca) {
        kv::CodigoBusca c = kv::CodigoComLookup(GroupBox1, nome, rotulo, x, y,
                                                ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        c.codigo->SetMaxLength(8);
        return c;
    };
    Categoria = lookup("EditCECod", "Categoria", 8, 8, "bbCE", "EditCEDes", "select cedes from ce where cecod=:0",
                       "select cecod,cedes from ce where cedes like :0 order by cedes");
    Grupo = lookup("EditGCCod", "Grupo de Cliente", 340, 8, "bbGC", "EditGCDes",
                   "select cg_descricao from cliente_grupo where cg_codigo = :0",
                   "select cg_codigo as Codigo,cg_descricao as Descrição from cliente_grupo where cg_descricao like "
                   ":0 order by cg_descricao");
    kv::RotuloEm(GroupBox1, "Sigla", 672, 8);
    EditGCSigla = new TEdit(GroupBox1);
    EditGCSigla->SetName(QStringLiteral("EditGCSigla"));
    EditGCSigla->SetBounds(672, 24, 80, 22);
    EditGCSigla->SetCharCase(ecUpperCase);
    EditGCSigla->SetMaxLength(10);
    Plano = lookup("EditPlPgCod", "Plano", 8, 50, "bbPlPg", "EditPlPgDes", "select plpgdes from plpg where plpgcod=:0",
                   "select plpgcod as Codigo,plpgdes as Descrição from plpg where plpgdes like :0 order by plpgdes");
    Empresa = lookup("EditEmpCod", "Empresa", 340, 50, "bbEmp", "EditEmpDes",
                     "select pardes from par join emp on empparcod = parcod where parcod=:0",
                     "select parcod as Codigo,pardes as Descrição from par join emp on empparcod = parcod where "
                     "pardes like :0 order by pardes");
    const auto percentual = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 92);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 108, 80, 22);
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), true, false); };
        return e;
    };
    EditPercCom = percentual("EditPercCom", "% Comissão", 8);
    EditPercDesc = percentual("EditPercDesc", "% Desconto", 96);
    EditPercInter = percentual("EditPercInter", "% Intervalo", 184);
    EditPercDed = percentual("EditPercDed", "% Dedução", 272);
    EditPercMin = percentual("EditPercMin", "% Mínimo", 360);
    EditPercMax = percentual("EditPercMax", "% Máximo", 448);
    EditPercMax->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, EditPercMax->Text(), true, false);
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
        }
    };
    // Leaving the company with another code, or choosing one in its search,
    // looks for the typed category in the list.
    Empresa.botao->OnClick = [this](TObject *s) {
        if (Empresa.lookup->ExecutarLookup(s))
            EmpresaEscolhida();
    };

    DBGrid1 = kv::GradeEm(corpo, "DBGrid1", &m_dm->DsComissao, 8, 186, 880, 330,
                          {{"comisscecod", "Categoria"},
                           {"cedes", "Descrição"},
                           {"comissperccom", "% Comissão"},
                           {"comisspercdesc", "% Desc."},
                           {"comisspercinter", "% Intervalo"},
                           {"comisspercded", "% Dedução"},
                           {"comisspercmin", "% Mínimo"},
                           {"comisspercmax", "% Máximo"},
                           {"comissplpgcod", "Plano"},
                           {"plpgdes", "Descrição"},
                           {"comissgrupoclicod", "Grupo de Cliente"},
                           {"gcdes", "Descrição"},
                           {"comissgrupoclisigla", "Sigla"},
                           {"comissempparcod", "Empresa"},
                           {"empdes", "Descrição"}});
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    estado(false);
    tbAlterar->SetEnabled(false);
}

TFormCRCE::~TFormCRCE()
{
    if (FormCRCE == this)
        FormCRCE = nullptr;
}

QList<TEdit *> TFormCRCE::percentuais() const
{
    return {EditPercCom, EditPercDesc, EditPercInter, EditPercDed, EditPercMin, EditPercMax};
}

void TFormCRCE::estado(bool alterando)
{
    m_alterando = alterando;
    kv::MostraTextoEstado(this, alterando ? QStringLiteral("Alterando") : QStringLiteral("Consultando"), false);
    tbAlterar->SetEnabled(!alterando && m_categoria > 0);
    tbGravar->SetEnabled(alterando);
    tbSair->SetEnabled(!alterando);
    tbBuscar->SetEnabled(!alterando);
    QList<QWidget *> entrada{Categoria.codigo, Grupo.codigo, EditGCSigla, Plano.codigo, Empresa.codigo};
    for (TEdit *e : percentuais())
        entrada << e;
    HabilitarControles({Categoria.descricao, Grupo.descricao, Plano.descricao, Empresa.descricao}, alterando,
                       alterando ? clInfoBk : clBtnFace);
    HabilitarControles(entrada, alterando, alterando ? clWindow : clBtnFace);
    HabilitarControlesSemCor({Categoria.botao, Grupo.botao, Plano.botao, Empresa.botao}, alterando);
    for (QLabel *l : GroupBox1->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        l->setEnabled(alterando);
    limpaEntrada();
}

void TFormCRCE::limpaEntrada()
{
    for (const kv::CodigoBusca *c : {&Categoria, &Grupo, &Plano, &Empresa}) {
        c->codigo->SetText(QString());
        c->descricao->SetText(QString());
    }
    EditGCSigla->SetText(QString());
    for (TEdit *e : percentuais())
        e->SetText(QString());
}

void TFormCRCE::tbBuscarClick(TObject *)
{
    if (!Localiza(nullptr, {EditCatCom}, {EditRCADes},
                  QStringLiteral("select crcod as Codigo,crdes as Descrição from cr where crdes like :0 order by crdes"),
                  false, true, true))
        return;
    EscolheCategoria(StrToInt(EditCatCom->Text().trimmed()));
}

void TFormCRCE::EscolheCategoria(int codigo)
{
    m_categoria = codigo;
    EditCatCom->SetText(QString::number(codigo));
    EditRCADes->SetText(RetornaValor(QStringLiteral("select crdes from cr where crcod = :0"), codigo).toString());
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
    m_dm->Abre(codigo);
    tbAlterar->SetEnabled(codigo > 0);
    MostraEstado(&m_dm->DsComissao, this);
}

void TFormCRCE::tbAlterarClick(TObject *)
{
    if (m_categoria <= 0)
        return;
    estado(true);
    Categoria.codigo->SetFocus();
}

void TFormCRCE::EmpresaEscolhida()
{
    const QString categoria = Categoria.codigo->Text().trimmed();
    if (!m_alterando || categoria.isEmpty())
        return;
    TQuery &q = m_dm->QComissao;
    // The first row of the category, whatever its company, plan or group.
    if (!q.Locate(QStringLiteral("comisscecod"), StrToInt(categoria)))
        return;
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const auto texto = [&q](const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->AsString(); };
        Plano.codigo->SetText(texto("comissplpgcod"));
        Plano.descricao->SetText(texto("plpgdes"));
        Empresa.codigo->SetText(texto("comissempparcod"));
        Empresa.descricao->SetText(texto("empdes"));
        Grupo.codigo->SetText(texto("comissgrupoclicod"));
        Grupo.descricao->SetText(texto("gcdes"));
        EditGCSigla->SetText(texto("comissgrupoclisigla"));
        const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                                "comisspercded", "comisspercmin",  "comisspercmax"};
        const QList<TEdit *> edits = percentuais();
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->SetText(q.FieldByName(QString::fromLatin1(campos[i]))->AsDecimal().format(u"0.##"));
        EditPercCom->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        if (ExisteRegistro(QStringLiteral("select estprocod from est where estcecod= :0 and estempparcod = :1 limit 1"),
                           QVariantList{q.FieldByName(QStringLiteral("comisscecod"))->Value(), CodigoEmpresa})) {
            Mensagem(QStringLiteral("Esta comissão não pode ser excluída enquanto existir produto que a utilize."), 4);
        } else {
            q.Delete();
        }
    }
    limpaEntrada();
}

void TFormCRCE::ArmazenaEntrada()
{
    if (!m_alterando)
        return;
    const auto recusa = [](TEdit *e, const QString &texto) {
        Mensagem(texto, 4);
        e->SetFocus();
    };
    if (Categoria.codigo->Text().trimmed().isEmpty())
        return recusa(Categoria.codigo, QStringLiteral("Informe a Categoria."));
    if (Empresa.codigo->Text().trimmed().isEmpty())
        return recusa(Empresa.codigo, QStringLiteral("Informe a Empresa."));
    const kv::Decimal comissao = TextoParaValor(EditPercCom->Text());
    const QString faixa =
        kv::RecusaFaixaComissao(comissao, TextoParaValor(EditPercMin->Text()), TextoParaValor(EditPercMax->Text()));
    if (!faixa.isEmpty())
        return recusa(EditPercCom, faixa);

    TQuery &q = m_dm->QComissao;
    const int categoria = StrToInt(Categoria.codigo->Text().trimmed());
    const int empresa = StrToInt(Empresa.codigo->Text().trimmed());
    if (q.Locate(QStringLiteral("comisscecod;comissempparcod"), QVariantList{categoria, empresa}))
        q.Edit();
    else
        q.Append();
    const auto poe = [&q](const char *campo, const QVariant &valor) {
        q.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    poe("comisscadusuparcod", CodigoUsuario);
    poe("comisscadhorario", DataHoraServidor());
    poe("comisssta", QStringLiteral("A"));
    poe("comisstipo", QStringLiteral("RCA"));
    poe("comissempparcod", empresa);
    poe("comissplpgcod", codigoOuNulo(Plano.codigo));
    poe("comissgrupoclicod", codigoOuNulo(Grupo.codigo));
    poe("comissgrupoclisigla", EditGCSigla->Text().trimmed());
    poe("comisscatcomcod", m_categoria);
    poe("comisscecod", categoria);
    const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                            "comisspercded", "comisspercmin",  "comisspercmax"};
    const QList<TEdit *> edits = percentuais();
    for (int i = 0; i < edits.size(); ++i)
        q.FieldByName(QString::fromLatin1(campos[i]))->SetAsDecimal(TextoParaValor(edits[i]->Text()));
    q.Post();
    limpaEntrada();
    Categoria.codigo->SetFocus();
}

bool TFormCRCE::tbGravarClick(TObject *)
{
    TQuery &q = m_dm->QComissao;
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Categoria de Comissão para o R.C.A.: ") + EditRCADes->Text(), 4);
        return false;
    }
    try {
        GravaDados(&m_dm->DsComissao);
    } catch (const std::exception &e) {
        // Rolled back: the rows stay in the list to be corrected and saved.
        MostrarExcecao(this, e);
        return false;
    }
    // Read again, so that a row just inserted carries its key and can be
    // altered once more.
    m_dm->Abre(m_categoria);
    estado(false);
    MostraEstado(&m_dm->DsComissao, this);
    return true;
}

void TFormCRCE::desiste()
{
    m_dm->QComissao.CancelUpdates();
    m_dm->Abre(m_categoria);
    estado(false);
}

void TFormCRCE::DBGrid1DblClick(TObject *)
{
    TQuery &q = m_dm->QComissao;
    if (!m_alterando || !q.Active() || q.IsEmpty())
        return;
    PreencheDaBusca(&m_dm->DsComissao, {Categoria.codigo, Grupo.codigo, EditGCSigla, Plano.codigo, Empresa.codigo},
                    true,
                    {QStringLiteral("comisscecod"), QStringLiteral("comissgrupoclicod"),
                     QStringLiteral("comissgrupoclisigla"), QStringLiteral("comissplpgcod"),
                     QStringLiteral("comissempparcod")});
}

void TFormCRCE::FormKeyDown(TObject *, quint16 &Key, TShiftState)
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

void TFormCRCE::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the maximum stores the entry instead of moving on.
    if (QApplication::focusWidget() == EditPercMax)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormCRCE::FormCloseQuery(TObject *, bool &CanClose)
{
    if (!m_alterando)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        CanClose = tbGravarClick(this);
        break;
    case 7:
        desiste();
        break;
    default:
        CanClose = false;
    }
}

void TFormCRCE::FormClose(TObject *Sender, TCloseAction &Action)
{
    m_dm->QComissao.Close();
    TFormBase::FormClose(Sender, Action);
}
