#include "commercial/commissions/TFormComissViagem.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>

TFormComissViagem *FormComissViagem = nullptr;

namespace {

const char *const kColunasViagem[] = {"comissviagcod",          "comissviagcomissregcod", "comissviagcategfrotacod",
                                "comissviagvlpton",       "comissviagvlptab",       "comissviagcadusuparcod",
                                "comissviagcadhorario",   "comissviagaltusuparcod", "comissviagalthorario"};

} // namespace

TDMComissViagem::TDMComissViagem(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMComissViagem"));
    kv::PreparaConsultaCache(QComissViagem, USComissViagem, DsComissViagem, "QComissViagem",
                             QStringLiteral("select comissaoviagem.*,categfrotades from comissaoviagem join "
                                            "categoriafrota on categfrotacod = comissviagcategfrotacod where "
                                            "comissviagcomissregcod = :0"));
    QStringList colunas;
    for (const char *c : kColunasViagem) {
        const QString nome = QString::fromLatin1(c);
        const TFieldType tipo = nome.endsWith(QLatin1String("horario")) ? ftDateTime
                                : nome.startsWith(QLatin1String("comissviagvl")) ? ftFloat
                                                                                  : ftInteger;
        kv::CampoCadastro(QComissViagem, nome, tipo, 0, QString(), false);
        colunas << nome;
    }
    // Shown, never written.
    QComissViagem.AddField(QStringLiteral("categfrotades"), ftString, fkData, 80);
    for (const char *f : {"comissviagvlpton", "comissviagvlptab"})
        QComissViagem.FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    kv::DefineAtualizacao(USComissViagem, QStringLiteral("comissaoviagem"), colunas, {QStringLiteral("comissviagcod")});
}

TDMComissViagem::~TDMComissViagem() = default;

void TDMComissViagem::Abre(int regiao)
{
    QComissViagem.Close();
    QComissViagem.Params[0].SetAsInteger(regiao);
    QComissViagem.Open();
}

void TDMComissViagem::Grava()
{
    TQuery &q = QComissViagem;
    TControleTransacao::IniciarTransacao(this);
    try {
        q.DisableControls();
        struct Reabilita {
            TQuery &q;
            ~Reabilita() { q.EnableControls(); }
        } reabilita{q};
        for (q.First(); !q.Eof(); q.Next()) {
            TField *chave = q.FieldByName(QStringLiteral("comissviagcod"));
            if (chave->IsNull() || chave->AsInteger() == 0) {
                q.Edit();
                chave->SetValue(RetornaValor(QStringLiteral("select nextval('comissaoviagem_comissviagcod_seq')")));
                q.Post();
            }
        }
        if (q.UpdatesPending())
            q.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    q.CommitUpdates();
}

TFormComissViagem::TFormComissViagem(QWidget *parent) : TFormBase(parent), m_dm(std::make_unique<TDMComissViagem>())
{
    SetName(QStringLiteral("FormComissViagem"));
    SetCaption(QStringLiteral("Manutenção de Comissões de Frota"));
    SetKeyPreview(true);
    resize(720, 520);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {nullptr, ""},
                                {&tbBuscar, "tbBuscar"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {&tbSair, "tbSair"}},
                               53, 36);
    kv::PainelTituloEm(this, QStringLiteral("MANUTENÇÃO DE COMISSÕES DE FROTA[v16.09.12.01]"));
    StatusBar1 = kv::BarraEstadoEm(this, {150, 300});
    auto *corpo = new TPanel(this);
    corpo->SetName(QStringLiteral("PanelCorpo"));
    corpo->SetAlign(alClient);
    kv::RotuloEm(corpo, "Região", 8, 4);
    PanelCodigo = new TPanel(corpo);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 22, 200, 22);
    EditRegCod = new TEdit(PanelCodigo);
    EditRegCod->SetName(QStringLiteral("EditRegCod"));
    EditRegCod->SetVisible(false);
    EditRegDes = kv::CaixaDescricao(corpo, "EditRegDes", 212, 22, 400);

    GroupBox1 = new TGroupBox(corpo, QString());
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 50, 700, 60);
    Categoria = kv::CodigoComLookup(GroupBox1, "EditCategFrotaCod", "Categoria", 8, 4,
                                    TCriadorSQL(QStringLiteral("categoriafrota"), QStringLiteral("categfrotacod"),
                                                QStringLiteral("categfrotades as descricao,categfrotacapacidade as "
                                                               "capacidade"))
                                        .Provedor());
    Categoria.botao->SetName(QStringLiteral("bbCategFrota"));
    Categoria.descricao->SetName(QStringLiteral("EditCategFrotaDes"));
    EditCategFrotaCod = Categoria.codigo;
    EditCategFrotaCod->SetMaxLength(8);
    const auto valor = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 4);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 20, 90, 22);
        (new TCompCtrl(e))->AceitarDigitos();
        return e;
    };
    EditVlFixo = valor("EditVlFixo", "Valor Fixo", 440);
    EditValor = valor("EditValor", "Valor", 540);
    EditValor->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
        }
    };
    Categoria.botao->OnClick = [this](TObject *s) {
        if (Categoria.lookup->ExecutarLookup(s))
            CategoriaEscolhida();
    };

    DBGridCategFrota = kv::GradeEm(corpo, "DBGridCategFrota", &m_dm->DsComissViagem, 8, 116, 700, 300,
                                   {{"comissviagcategfrotacod", "Categoria"},
                                    {"categfrotades", "."},
                                    {"comissviagvlptab", "Vl. Fixo"},
                                    {"comissviagvlpton", "Valor"}});

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *) { IniciaForm(this, nullptr); };
    // Esc closes in either state; closing while altering asks first.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Close();
        }
    };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    OnCloseQuery = [this](TObject *s, bool &pode) { FormCloseQuery(s, pode); };
    estado(false);
}

TFormComissViagem::~TFormComissViagem()
{
    if (FormComissViagem == this)
        FormComissViagem = nullptr;
}

void TFormComissViagem::estado(bool alterando)
{
    m_alterando = alterando;
    kv::MostraTextoEstado(this, alterando ? QStringLiteral("Alterando") : QStringLiteral("Consultando"), false);
    tbAlterar->SetEnabled(!alterando && m_regiao > 0);
    tbGravar->SetEnabled(alterando);
    tbSair->SetEnabled(!alterando);
    tbBuscar->SetEnabled(!alterando);
    HabilitarControles({Categoria.descricao}, alterando, alterando ? clInfoBk : clBtnFace);
    HabilitarControles({EditCategFrotaCod, EditVlFixo, EditValor}, alterando, alterando ? clWindow : clBtnFace);
    HabilitarControlesSemCor({Categoria.botao}, alterando);
    for (QLabel *l : GroupBox1->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        l->setEnabled(alterando);
    limpaEntrada();
}

void TFormComissViagem::limpaEntrada()
{
    for (TEdit *e : {EditCategFrotaCod, Categoria.descricao, EditVlFixo, EditValor})
        e->SetText(QString());
}

void TFormComissViagem::tbBuscarClick(TObject *)
{
    if (!Localiza(nullptr, {EditRegCod}, {EditRegDes},
                  QStringLiteral("select comissregcod as Codigo,comissregdes as Descrição from comissaoregiao where "
                                 "comissregdes like :0 order by comissregdes"),
                  false, true, true))
        return;
    EscolheRegiao(StrToInt(EditRegCod->Text().trimmed()));
}

void TFormComissViagem::EscolheRegiao(int codigo)
{
    m_regiao = codigo;
    EditRegCod->SetText(QString::number(codigo));
    EditRegDes->SetText(
        RetornaValor(QStringLiteral("select comissregdes from comissaoregiao where comissregcod = :0"), codigo)
            .toString());
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QStringLiteral("%1").arg(codigo, 8, 10, QLatin1Char('0')));
    m_dm->Abre(codigo);
    estado(false);
    MostraEstado(&m_dm->DsComissViagem, this);
}

void TFormComissViagem::tbAlterarClick(TObject *)
{
    if (m_regiao <= 0)
        return;
    estado(true);
    EditCategFrotaCod->SetFocus();
}

void TFormComissViagem::CategoriaEscolhida()
{
    const QString categoria = EditCategFrotaCod->Text().trimmed();
    if (!m_alterando || categoria.isEmpty())
        return;
    TQuery &q = m_dm->QComissViagem;
    if (!q.Locate(QStringLiteral("comissviagcategfrotacod"), StrToInt(categoria)))
        return;
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        EditVlFixo->SetText(q.FieldByName(QStringLiteral("comissviagvlptab"))->AsDecimal().format(u"0.##"));
        EditValor->SetText(q.FieldByName(QStringLiteral("comissviagvlpton"))->AsDecimal().format(u"0.##"));
        EditVlFixo->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The deletion is written at once. Rows stored since the last save
        // still wait for their keys: they take them and go in the same
        // transaction, since the apply writes every pending change.
        q.Delete();
        kv::ComAviso([this] { m_dm->Grava(); });
    }
    limpaEntrada();
}

void TFormComissViagem::ArmazenaEntrada()
{
    if (!m_alterando)
        return;
    if (EditCategFrotaCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o valor do campo : Categoria"), 4);
        EditCategFrotaCod->SetFocus();
        return;
    }
    const int categoria = StrToInt(EditCategFrotaCod->Text().trimmed());
    const kv::Decimal valor = TextoParaValor(EditValor->Text());
    if (valor <= kv::Decimal()) {
        Mensagem(QStringLiteral("O Valor da Comissão deve ser maior que zero"), 4);
        EditValor->SetFocus();
        return;
    }
    TQuery &q = m_dm->QComissViagem;
    if (q.Locate(QStringLiteral("comissviagcategfrotacod"), categoria))
        q.Edit();
    else
        q.Append();
    q.FieldByName(QStringLiteral("comissviagcomissregcod"))->SetAsInteger(m_regiao);
    q.FieldByName(QStringLiteral("comissviagcategfrotacod"))->SetAsInteger(categoria);
    q.FieldByName(QStringLiteral("categfrotades"))->SetAsString(Categoria.descricao->Text());
    q.FieldByName(QStringLiteral("comissviagvlptab"))->SetAsDecimal(TextoParaValor(EditVlFixo->Text()));
    q.FieldByName(QStringLiteral("comissviagvlpton"))->SetAsDecimal(valor);
    q.Post();
    limpaEntrada();
    EditCategFrotaCod->SetFocus();
}

bool TFormComissViagem::tbGravarClick(TObject *)
{
    TQuery &q = m_dm->QComissViagem;
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Categoria de Frota para a Região: ") + EditRegDes->Text(), 4);
        return false;
    }
    if (!kv::ComAviso([this] { m_dm->Grava(); }))
        return false;
    estado(false);
    MostraEstado(&m_dm->DsComissViagem, this);
    return true;
}

void TFormComissViagem::FormKeyPress(TObject *Sender, QChar &Key)
{
    if (QApplication::focusWidget() == EditValor)
        return;
    TeclaPressionada(Sender, Key);
}

void TFormComissViagem::FormCloseQuery(TObject *, bool &CanClose)
{
    if (!m_alterando)
        return;
    switch (Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2)) {
    case 6:
        CanClose = tbGravarClick(this);
        break;
    case 7:
        m_dm->QComissViagem.CancelUpdates();
        break;
    default:
        CanClose = false;
    }
}
