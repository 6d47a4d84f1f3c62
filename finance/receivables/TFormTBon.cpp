/*
 * Builds the bonus-type register as a plain register form over the DsTBon source for table tbon,
 * keyed by tboncod and described by tbondes. The form is also given a query that finds one pctbon
 * row using the type, along with the message that rejects the deletion. The constructor then adds
 * a pricing check box on tbonpp and an account code on tbon_conta_id, with its search button and
 * description box joined by a lookup.
 */
#include "finance/receivables/TFormTBon.h"

#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ModuloCadastrosPlanos.h"
#include "registers/RotinasCadastros.h"

TFormTBon *FormTBon = nullptr;

TFormTBon::TFormTBon(QWidget *parent)
    : kv::FormCadastroPlano(
          parent, kv::FonteCadastro(QStringLiteral("DsTBon")),
          kv::MembroSimples(QStringLiteral("Manutenção de Tipos de Bônus"), 73, QStringLiteral("tbon"),
                            QStringLiteral("tboncod"), QStringLiteral("tbondes"), QStringLiteral("Tipos de Bônus"),
                            QStringLiteral("o Tipo de Bônus"),
                            QStringLiteral("select pctbonpccod from pctbon where pctbontboncod=:0 limit 1"),
                            QStringLiteral("Exclusão Rejeitada. Tipo de Bonificação está sendo utilizado em Bônus!")))
{
    SetName(QStringLiteral("FormTBon"));
    DBCheckPrecificacao = kv::MarcaDoCampo(this, Fonte(), "DBCheckPrecificacao", "tbonpp", "Precificação", 330, 100);
    kv::RotuloEm(this, "Conta", 8, 132);
    // Only digits can be typed here. The value is the conta_id that the lookup below resolves, and
    // each search row carries the id, code, description and account group.
    DBEditConta = kv::EditDoCampo(this, Fonte(), "DBEditConta", "tbon_conta_id", 8, 150, 80);
    (new TCompCtrl(DBEditConta))->AceitarDigitos();
    bbConta = kv::BotaoBusca(this, "bbConta", 92, 150);
    bbConta->SetEnabled(false);
    EditContaDes = kv::CaixaDescricao(this, "EditContaDes", 122, 150, 360);
    // Inactive accounts are never offered, neither by code nor in the search.
    new TCriadorLookup(
        DBEditConta, {EditContaDes}, bbConta,
        ProvedorSQL(QStringLiteral("select conta_descricao from conta where conta_id=:0 and conta_status<>'I'"),
                    QStringLiteral("select conta_id,conta_codigo,conta_descricao,gc_descricao from conta join "
                                   "grupo_conta on conta_gc_id=gc_id where conta_descricao like :0 and "
                                   "conta_status<>'I' order by conta_descricao")));
    // The extra height over the write-off type form (520×160) fits the pricing box at y 100 and
    // the account row at y 150.
    resize(520, 210);
}

TFormTBon::~TFormTBon()
{
    // Reset only while it still names the instance being destroyed.
    if (FormTBon == this)
        FormTBon = nullptr;
}
