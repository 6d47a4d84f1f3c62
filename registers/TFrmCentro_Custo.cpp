/*
 * Cost-centre register on the base register form, with a parent centre picked through a lookup and
 * a three-level report. The record being edited lives in QueryCadastro and is checked and saved
 * through a ModeloCentroCusto made in FormCreate. QueryCC0 to QueryCC2 form a chain that feeds the
 * report, each level following the current row of the level above. The parent's code and the
 * lookup button are enabled only while the record is being edited.
 */
#include "registers/TFrmCentro_Custo.h"

#include "core/CabecalhoEmpresa.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModeloCentroCusto.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"

TFrmCentro_Custo *FrmCentro_Custo = nullptr;

TFrmCentro_Custo::TFrmCentro_Custo(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FrmCentro_Custo"));
    SetCaption(QStringLiteral("Manutenção de Centro de Custos"));
    resize(640, 320);
    PanelTitulo->SetCaption(QStringLiteral("CENTRO DE CUSTOS [v25.06.03.02]"));

    QWidget *g = GroupBoxCadastro;
    DBEditCodigo = kv::EditComRotulo(g, &DsCadastro, "DBEditCodigo", "cc_codigo", QStringLiteral("Código"), 120, 10, 150);
    DBEditCodigo->SetMaxLength(20);
    DBEditDescricao =
        kv::EditComRotulo(g, &DsCadastro, "DBEditDescricao", "cc_descricao", QStringLiteral("Descrição"), 120, 50, 420);
    DBEditDescricao->SetMaxLength(60);
    // The parent is entered by its cc_id, and its description shows in the read-only
    // Edit_cc_pai_Des beside it.
    DBeditCCPaiCod = kv::EditComRotulo(g, &DsCadastro, "DBeditCCPaiCod", "cc_pai_id",
                                       QStringLiteral("Centro Custo Superior"), 120, 90, 80);
    bbCCPai = new TBitBtn(g);
    bbCCPai->SetName(QStringLiteral("bbCCPai"));
    bbCCPai->SetBounds(204, 106, 24, 22);
    Edit_cc_pai_Des = new TEdit(g);
    Edit_cc_pai_Des->SetName(QStringLiteral("Edit_cc_pai_Des"));
    Edit_cc_pai_Des->SetBounds(232, 106, 308, 22);
    Edit_cc_pai_Des->SetReadOnly(true);
    // The level is shown read-only.
    DBEditNivel = kv::EditComRotulo(g, &DsCadastro, "DBEditNivel", "cc_nivel", QStringLiteral("Nível"), 120, 130, 50);
    DBEditNivel->SetReadOnly(true);
    DBCheckAtivo = new TDBCheckBox(g, QStringLiteral("Ativo"));
    DBCheckAtivo->SetName(QStringLiteral("DBCheckAtivo"));
    DBCheckAtivo->SetDataSource(&DsCadastro);
    DBCheckAtivo->SetDataField(QStringLiteral("cc_ativo"));
    // The active flag is stored as S or N.
    DBCheckAtivo->SetValueChecked(QStringLiteral("S"));
    DBCheckAtivo->SetValueUnchecked(QStringLiteral("N"));
    DBCheckAtivo->setGeometry(190, 146, 100, 20);

    QueryCadastro.SQL.SetText(QStringLiteral("select * from centro_custo where cc_id =:0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from centro_custo where cc_id = :OLD_cc_id"));
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_id"), ftInteger, 0, QStringLiteral("ID"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_codigo"), ftString, 20, QStringLiteral("Código"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_descricao"), ftString, 60, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_pai_id"), ftInteger, 0, QStringLiteral("Centro Custo Superior"),
                      false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_nivel"), ftInteger, 0, QStringLiteral("Nível"), false);
    kv::CampoCadastro(QueryCadastro, QStringLiteral("cc_ativo"), ftFixedChar, 1, QStringLiteral("Ativo"), false);

    QueryCC0.SetName(QStringLiteral("QueryCC0"));
    QueryCC0.SetDatabase(vuzov);
    QueryCC0.SQL.SetText(
        QStringLiteral("select * from centro_custo where cc_nivel = 0 order by cc_codigo, cc_descricao"));
    // Two links: level 0 drives level 1, and level 1 drives level 2.
    const std::pair<TQuery *, TQuery *> niveis[] = {{&QueryCC0, &QueryCC1}, {&QueryCC1, &QueryCC2}};
    for (int nivel = 1; nivel <= 2; ++nivel) {
        auto [pai, filho] = niveis[nivel - 1];
        filho->SetName(QStringLiteral("QueryCC%1").arg(nivel));
        filho->SetDatabase(vuzov);
        // Example: nivel 2 gives select * from centro_custo where cc_nivel = 2 and cc_pai_id =:0,
        // with the parameter taken from the cc_id of QueryCC1's current row.
        filho->SQL.SetText(QStringLiteral("select * from centro_custo where cc_nivel = %1 and cc_pai_id =:0 order by "
                                          "cc_codigo, cc_descricao")
                               .arg(nivel));
        // Closing the child first makes a close of the parent cascade down: closing QueryCC0
        // closes QueryCC1, and its close closes QueryCC2.
        const auto reabre = [pai, filho](TDataSet *) {
            filho->Close();
            if (!pai->Active() || pai->IsEmpty())
                return;
            filho->Params[0].SetAsInteger(pai->FieldByName(QStringLiteral("cc_id"))->AsInteger());
            filho->Open();
        };
        // Opening moves to the first row, which reopens the level below; an
        // empty level or a closed one leaves it closed.
        pai->AfterScroll = reabre;
        pai->AfterOpen = [reabre](TDataSet *d) {
            if (d->IsEmpty())
                reabre(d);
        };
        pai->AfterClose = reabre;
    }

    // RetornaSQLPai supplies the lookup's SQL for both kinds of query the lookup asks for.
    new TCriadorLookup(DBeditCCPaiCod, {Edit_cc_pai_Des}, bbCCPai,
                       [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQLPai(s, tipo, sql); });

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    DsCadastro.OnStateChange = [this](TDataSource *s) { DsCadastroStateChange(s); };
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryCadastroAfterScroll(d); };
    // The save applies inside its own transaction, after the post.
    QueryCadastro.AfterPost = [](TDataSet *) {};
    // Parent entry starts locked; DsCadastroStateChange unlocks it on edit.
    DBeditCCPaiCod->SetReadOnly(true);
    bbCCPai->SetEnabled(false);
}

TFrmCentro_Custo::~TFrmCentro_Custo() = default;

void TFrmCentro_Custo::RetornaSQLPai(QObject *, quint8 tipo, QString &sql) const
{
    // A centre chosen through it is at most as deep as the deepest level.
    const QString proprio = QString::number(QueryCadastro.FieldByName(QStringLiteral("cc_id"))->AsInteger());
    const QString nivel = QString::number(NivelMaximoCentroCusto);
    // tipo 1 fetches the description of one typed id, and tipo 2 searches by description; any
    // other tipo leaves sql as it was. Both exclude the record itself and any centre whose level
    // is not below NivelMaximoCentroCusto. Example: own cc_id 7 and maximum 2 add and cc_id <> 7
    // and cc_nivel < 2.
    if (tipo == 1)
        sql = QStringLiteral("select cc_descricao from centro_custo where cc_id = :0 and cc_id <> ") + proprio
              + QStringLiteral(" and cc_nivel < ") + nivel;
    else if (tipo == 2)
        sql = QStringLiteral("select cc_id as Codigo,cc_descricao,cc_codigo as Descricao from centro_custo where  "
                             "(cc_descricao like :0) and cc_id <> ")
              + proprio + QStringLiteral(" and cc_nivel < ") + nivel + QStringLiteral(" order by cc_descricao");
}

void TFrmCentro_Custo::FormCreate(TObject *Sender)
{
    // The base setup runs first. The model is then built over DsCadastro, and tbExcluirClick later
    // casts it back to ModeloCentroCusto.
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloCentroCusto>(&DsCadastro);
    for (QWidget *w : {static_cast<QWidget *>(DBEditNivel), static_cast<QWidget *>(DBEditDescricao),
                       static_cast<QWidget *>(DBEditCodigo)})
        new TCompCtrl(w);
}

void TFrmCentro_Custo::DsCadastroStateChange(TDataSource *Sender)
{
    TFormBaseCadastro::DsCadastroStateChange(Sender);
    const bool editando = kv::EmEdicao(&QueryCadastro);
    // The parent edit and its button follow kv::EmEdicao's answer for QueryCadastro together.
    DBeditCCPaiCod->SetReadOnly(!editando);
    bbCCPai->SetEnabled(editando);
}

void TFrmCentro_Custo::QueryCadastroAfterScroll(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(DataSet);
    // Each row shown refreshes the parent's description by its cc_pai_id, after the base form's
    // own scroll step.
    Edit_cc_pai_Des->SetText(RetornaValor(QStringLiteral("select cc_descricao from centro_custo where cc_id =:0 "),
                                          DataSet->FieldByName(QStringLiteral("cc_pai_id"))->AsInteger())
                                 .toString());
}

void TFrmCentro_Custo::tbGravarClick(TObject *)
{
    // Nothing happens unless kv::EmEdicao reports the record as being edited.
    if (!kv::EmEdicao(&QueryCadastro))
        return;
    // The code is read before the save, so the lock taken inside the transaction is on the code
    // being posted.
    const QString codigo = QueryCadastro.FieldByName(QStringLiteral("cc_codigo"))->AsString();
    // The code is checked by the post, under the lock, after whatever
    // another workstation committed meanwhile.
    GravaModeloEmTransacao([&codigo] { ModeloCentroCusto::TravaCodigo(codigo); });
}

void TFrmCentro_Custo::tbExcluirClick(TObject *Sender)
{
    auto *modelo = static_cast<ModeloCentroCusto *>(Modelo.get());
    // When the model refuses, only its first error is shown and nothing is deleted.
    if (!modelo->PodeExcluir()) {
        Mensagem(modelo->RetirarErros().first(), 4);
        return;
    }
    kv::ComAviso([&] { TFormBaseCadastro::tbExcluirClick(Sender); });
}

void TFrmCentro_Custo::tbListagemClick(TObject *)
{
    // Pending events are handled before the report query runs.
    Application().ProcessMessages();
    kv::ComAviso([this] {
        // Reopening reloads level 0 and, through the chain, the matching rows of levels 1 and 2.
        QueryCC0.Close();
        QueryCC0.Open();
        if (QueryCC0.IsEmpty()) {
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        } else {
            // The report gets one parameter, Data, built by kv::DataComCidade from the server's
            // date and time. The three queries are handed to it under their own names.
            const QString data = kv::DataComCidade(DataHoraServidor(), false);
            ExecutaRave(QStringLiteral("RelCentroCusto.RAV"), {QStringLiteral("Data")}, {data},
                        {{QStringLiteral("QueryCC0"), &QueryCC0},
                         {QStringLiteral("QueryCC1"), &QueryCC1},
                         {QStringLiteral("QueryCC2"), &QueryCC2}});
        }
        // Closing level 0 also closes the two levels below through the chain.
        QueryCC0.Close();
    });
    // If the block was left before its own close, level 0 is closed here.
    if (QueryCC0.Active())
        QueryCC0.Close();
}
