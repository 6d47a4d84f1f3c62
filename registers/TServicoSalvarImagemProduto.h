#pragma once
// Copies a product's picture into the installation's image folder under a
// name made from the product, keeping the source's extension as it is.

#include <QString>

class TServicoSalvarImagemProduto
{
public:
    // Checks the base folder and the product's name, and makes the image
    // folder when it is missing; each failure raises its message.
    TServicoSalvarImagemProduto(const QString &diretorioBase, const QString &origem, const QString &nomeBase);

    // Nothing when the picture already bears the product's name; otherwise
    // the copy replaces an older one. A failed copy raises, naming both
    // paths, so the caller keeps the product's former picture.
    void Salvar();
    QString CaminhoDestino() const;
    QString DiretorioImagens() const { return m_diretorioImagens; }

private:
    QString m_diretorioBase, m_origem, m_nomeBase, m_diretorioImagens;
};
