#pragma once
// Documents the demo user types on the demo data, up to their save, shared
// by the demo walks and the failed-save table: the order of two bales of
// rice on the order entry, and the coffee roaster's goods entry.

#include "app/tests/ProgramaDemo.h"
#include "core/tests/ApoioBusca.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "purchasing/entry/TFormNF.h"
#include "sales/orders/pv/TFormPV.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <utility>

namespace kv::test {

// The order entry opened from the menu, a new order of the demo customer
// (515) and two bales of rice applied with Enter on the items page (the
// product search lists the bale and the pack; the bale is chosen). Null
// when the screen did not open.
inline TFormPV *PedidoDeArrozDigitado(kv::ModalScript &roteiro)
{
    auto *f = abreRotina<TFormPV>("formpvtl", roteiro);
    if (!f)
        return nullptr;
    f->tbNovo->Click();
    f->QueryPV.FieldByName(QStringLiteral("pvcliparcod"))->SetAsInteger(515);
    f->bbCliClick(f->DBEditCli);
    f->PageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    roteiro.answer(apoiobusca::escolhe(QStringLiteral("uvedes"), QStringLiteral("FARDO 6X5KG")));
    f->EditProCod->SetText(QStringLiteral("191"));
    f->EditProCodExit(f->EditProCod);
    f->EditQtde->SetText(QStringLiteral("2"));
    quint16 tecla = 0;
    f->EditQtdeKeyUp(f->EditQtde, tecla);
    showActive(f);
    f->EditPercDescAplicado->SetFocus();
    QCoreApplication::processEvents();
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), f->EditPercDescAplicado);
    return f;
}

// The goods entry opened from the menu and the coffee roaster's invoice of
// 1,500.00 keyed under the purchase operation: a hundred packs of coffee
// at 15.00, paid in 30, 60 and 90 days. Null when the screen did not open.
inline TFormNF *EntradaDoTorrefadorDigitada(kv::ModalScript &roteiro, TestDatabase &banco)
{
    auto *f = abreRotina<TFormNF>("formnf", roteiro);
    if (!f)
        return nullptr;
    f->tbNovo->Click();
    const auto campo = [f](const char *nome) { return f->QueryNF.FieldByName(QString::fromLatin1(nome)); };
    campo("nfopnfcod")->SetAsInteger(251);
    f->bbOperacaoClick(f->DBEditOperacao);
    f->EditCNPJ->OnEnter(f->EditCNPJ);
    f->EditCNPJ->SetText(QStringLiteral("12701270000109"));
    f->EditCNPJExit(f->EditCNPJ);
    f->EditCentroCusto->SetText(QStringLiteral("4"));
    f->EditConta->SetText(QStringLiteral("2"));
    const QDateTime emissao = QDateTime::currentDateTime().addSecs(-3600);
    const std::pair<const char *, QVariant> cabecalho[]
        = {{"nfnum", 12701},  {"nfserie", "1"}, {"nfdtemi", emissao}, {"nfdtsai", emissao}, {"nftipofrete", "C"},
           {"nfvlpro", 1500}, {"nfvl", 1500},   {"nfbcicms", 1500},   {"nfvlicms", 270}};
    for (const auto &[c, v] : cabecalho)
        campo(c)->SetValue(v);
    f->QueryNFI.Append();
    const std::pair<const char *, QVariant> linha[]
        = {{"nfiprocod", 12702},
           {"nfiuvecod", banco
                             .scalar("select uvecod from uve where uveprocod = "
                                     "12702 and uvetipo = 'A'")
                             .toInt()},
           {"nfiuvedes", "PACOTE 500G"},
           {"nfiuveun", "PC"},
           {"nfiqtde", 100},
           {"nfiuvemult", 1},
           {"nfivl", 1500},
           {"nficfopcod", 1102}};
    for (const auto &[c, v] : linha)
        f->QueryNFI.FieldByName(QString::fromLatin1(c))->SetValue(v);
    f->QueryNFI.Post();
    for (int i = 1; i <= 3; ++i) {
        f->QueryCPRPG.Append();
        f->QueryCPRPG.FieldByName(QStringLiteral("cprpgcod"))->SetAsInteger(i);
        f->QueryCPRPG.FieldByName(QStringLiteral("cprpgtccod"))->SetAsInteger(2);
        f->QueryCPRPG.FieldByName(QStringLiteral("cprpgv"))->SetAsInteger(500);
        f->QueryCPRPG.FieldByName(QStringLiteral("cprpgdvenc"))->SetAsDate(QDate::currentDate().addDays(30 * i));
        f->QueryCPRPG.Post();
    }
    return f;
}

} // namespace kv::test
